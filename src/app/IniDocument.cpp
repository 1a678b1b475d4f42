/*
 * Holds INI text as a vector of Line records, each keeping its exact text plus the offsets of its
 * name and raw value, so Serialize writes back exactly the stored lines. Find and Get locate an
 * entry with FindEntry, which tracks whether the latest section header matches, then decode and
 * cut the raw value. Set builds new lines through MakeEntry and MakeSection, which run the same
 * ParseLine as reading, so stored and added lines get their offsets one way. Set either replaces
 * an existing entry and drops its later duplicates, inserts into the first matching section, or
 * appends a new section.
 */
#include "app/IniDocument.h"

#include "app/Utf8Text.h"

#include <algorithm>

namespace lumigrab {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Only spaces and tabs count as blanks; a carriage return, vertical tab or form feed stays part of
// the text.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Only ASCII letters fold, so bytes of multi-byte UTF-8 characters must match exactly.
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

bool HasSurroundingQuotes(std::string_view text) {
    // The size check keeps a lone quote character from counting as a pair, and both ends must be
    // the same quote, so 'x" keeps its quotes.
    return text.size() >= 2 && IsQuote(text.front()) && text.front() == text.back();
}

// Valid UTF-8 of at most maxCodePoints code points: each byte that does not start a
// well-formed sequence becomes U+FFFD, and the cut never splits a sequence.
std::string CleanUtf8Prefix(std::string_view text, std::size_t maxCodePoints) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string result;
    // The count grows by one per code point or per replaced byte; with a limit of 2, "é" (two
    // bytes) followed by "ab" gives "éa", and a limit of 0 gives the empty text.
    for (std::size_t count = 0; count < maxCodePoints && !text.empty(); ++count) {
        const std::size_t length = Utf8SequenceLength(text);
        if (length == 0) {
            result += kReplacement;
            text.remove_prefix(1);
        } else {
            result += text.substr(0, length);
            text.remove_prefix(length);
        }
    }
    return result;
}

// What a read makes of the text after "=": trimmed, one pair of matching quotes removed,
// cut at a NUL (the private-profile functions work on NUL-terminated strings).
std::string_view DecodeRawValue(std::string_view raw) {
    std::string_view value = Trim(raw);
    if (HasSurroundingQuotes(value))
        value = value.substr(1, value.size() - 2);
    // With no NUL, find returns npos and substr keeps the whole value.
    return value.substr(0, value.find('\0'));
}

// The text to store for a value so that DecodeRawValue gives it back.
std::string EncodeValue(std::string_view value) {
    std::string text(value);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    // Example: " a" is stored as "\" a\"", which reading trims and unquotes back to " a"; "\"x\""
    // is stored as "\"\"x\"\"", and reading strips one pair back to "\"x\"". The empty value stays
    // unquoted.
    const bool changedByReading = !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()) ||
                                                    HasSurroundingQuotes(text));
    return changedByReading ? '"' + text + '"' : text;
}

bool IsWritableName(std::string_view name, std::string_view forbidden) {
    // Trim(name) == name holds only when the name has no blanks at either end; the forbidden sets
    // hold a NUL because their string_views are built with an explicit length.
    return !name.empty() && Trim(name) == name &&
           name.find_first_of(forbidden) == std::string_view::npos;
}

}  // namespace

std::string_view IniDocument::Line::Name() const {
    return std::string_view(text).substr(nameBegin, nameLength);
}

std::string_view IniDocument::Line::RawValue() const {
    return std::string_view(text).substr(valueBegin, valueLength);
}

IniDocument::Line IniDocument::ParseLine(std::string text) {
    Line line;
    line.text = std::move(text);
    const std::string_view view = line.text;
    const std::string_view trimmed = Trim(view);
    // The offset of the trimmed text within the stored line, needed because valueBegin counts from
    // the start of the full line; an empty trimmed view may not point into the line, so 0 is used.
    const std::size_t trimmedBegin = trimmed.empty() ? 0 : trimmed.data() - view.data();
    if (trimmed.empty() || trimmed.front() == ';')
        return line;

    if (trimmed.front() == '[') {
        // rfind takes the last "]", so "[a]b]" names section "a]b" and anything after it is
        // ignored; since the front is "[", close is at least 1. "[]" or "[ ]" has an empty name
        // and stays an Other line.
        const std::size_t close = trimmed.rfind(']');
        if (close == std::string_view::npos)
            return line;
        const std::string_view name = Trim(trimmed.substr(1, close - 1));
        if (name.empty())
            return line;
        line.kind = LineKind::Section;
        line.nameBegin = name.data() - view.data();
        line.nameLength = name.size();
        return line;
    }

    // The first "=" splits the line, so "a=b=c" has key "a" and raw value "b=c".
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos)
        return line;
    const std::string_view key = Trim(trimmed.substr(0, equals));
    if (key.empty())
        return line;
    line.kind = LineKind::Entry;
    line.nameBegin = key.data() - view.data();
    line.nameLength = key.size();
    // The raw value runs untrimmed to the end of the line: for "  k = v ", trimmedBegin 2 and
    // equals 2 give valueBegin 5 and the raw value " v ", which DecodeRawValue trims.
    line.valueBegin = trimmedBegin + equals + 1;
    line.valueLength = view.size() - line.valueBegin;
    return line;
}

IniDocument IniDocument::Parse(std::string_view text) {
    // Every byte-order mark and every carriage return at a line end goes, so that parsing
    // what Serialize wrote gives the same lines again.
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    while (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    IniDocument document;
    while (!text.empty()) {
        // npos becomes the text size, so a last line without "\n" is still taken whole.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        while (line.ends_with('\r'))
            line.remove_suffix(1);
        document.lines_.push_back(ParseLine(std::string(line)));
        // The min keeps remove_prefix within the text; text ending in "\n" yields no extra empty
        // line, so a parse of Serialize output gives back the same number of lines.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return document;
}

// An empty document serializes to the empty text; otherwise the last line also gets its "\n".
std::string IniDocument::Serialize() const {
    std::size_t size = 0;
    for (const Line& line : lines_)
        size += line.text.size() + 1;
    std::string text;
    text.reserve(size);
    for (const Line& line : lines_) {
        text += line.text;
        text += '\n';
    }
    return text;
}

std::size_t IniDocument::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == LineKind::Section && EqualsIgnoringCase(lines_[i].Name(), section)) {
            return i;
        }
    }
    return lines_.size();
}

std::size_t IniDocument::FindEntry(std::string_view section, std::string_view key) const {
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == LineKind::Section) {
            // inSection is reset at every header, so a key under a later header of the same name
            // is also found; entries before any header never match because inSection starts false.
            inSection = EqualsIgnoringCase(line.Name(), section);
        } else if (inSection && line.kind == LineKind::Entry &&
                   EqualsIgnoringCase(line.Name(), key)) {
            return i;
        }
    }
    return lines_.size();
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key,
                                             std::size_t maxCharacters) const {
    const std::size_t index = FindEntry(section, key);
    if (index == lines_.size())
        return std::nullopt;
    // The value is decoded before it is cut, so the quotes and blanks do not count against
    // maxCharacters.
    return CleanUtf8Prefix(DecodeRawValue(lines_[index].RawValue()), maxCharacters);
}

std::string IniDocument::Get(std::string_view section, std::string_view key,
                             std::size_t maxCharacters) const {
    return Find(section, key, maxCharacters).value_or(std::string());
}

IniDocument::Line IniDocument::MakeEntry(std::string_view key, std::string_view value) {
    return ParseLine(std::string(key) + '=' + EncodeValue(value));
}

IniDocument::Line IniDocument::MakeSection(std::string_view section) {
    return ParseLine('[' + std::string(section) + ']');
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    // A key starting with "[" would parse back as a header and one starting with ";" as a comment,
    // so neither could be read again.
    if (!IsWritableName(section, std::string_view("]\r\n\0", 4)) ||
        !IsWritableName(key, std::string_view("=\r\n\0", 4)) || key.front() == '[' ||
        key.front() == ';') {
        return false;
    }
    Line entry = MakeEntry(key, value);

    const std::size_t existing = FindEntry(section, key);
    if (existing != lines_.size()) {
        // The new line takes the old one's position and is written with the caller's spelling of
        // the key, so setting "Key" replaces "key".
        lines_[existing] = std::move(entry);
        // Later duplicates could never be read (the first occurrence wins); drop them so the
        // file holds each key once.
        std::vector<Line> kept;
        kept.reserve(lines_.size());
        bool inSection = false;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            Line& line = lines_[i];
            if (line.kind == LineKind::Section)
                inSection = EqualsIgnoringCase(line.Name(), section);
            // i > existing keeps the line just replaced; inSection is tracked as in FindEntry, so
            // duplicates under later headers of the same name are dropped as well.
            const bool duplicate = i > existing && inSection && line.kind == LineKind::Entry &&
                                   EqualsIgnoringCase(line.Name(), key);
            if (!duplicate)
                kept.push_back(std::move(line));
        }
        lines_ = std::move(kept);
        return true;
    }

    const std::size_t header = FindSection(section);
    if (header != lines_.size()) {
        // After the last non-blank line of the section, so a blank line before the next
        // section stays where it is.
        std::size_t insertAt = header + 1;
        // Example: lines "[A]", "k=1", "", "[B]" give header 0 and insertAt 2, so the entry goes
        // before the blank line; comment lines count as non-blank, so the entry goes after them.
        for (std::size_t i = header + 1; i < lines_.size(); ++i) {
            if (lines_[i].kind == LineKind::Section)
                break;
            if (!Trim(lines_[i].text).empty())
                insertAt = i + 1;
        }
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(entry));
        return true;
    }

    // A blank line separates the new section unless the document is empty or already ends in a
    // blank line.
    if (!lines_.empty() && !Trim(lines_.back().text).empty())
        lines_.push_back(Line{});
    lines_.push_back(MakeSection(section));
    lines_.push_back(std::move(entry));
    return true;
}

}  // namespace lumigrab
