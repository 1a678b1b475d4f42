// The text of an INI file held line by line, so that a rewrite changes only the keys it sets
// and keeps everything else (keys of other programs, comments, even garbage) as it was.
//
// Lookup follows the rules of the Windows private-profile functions that Sys.ini files were
// written for: section and key names compare case-insensitively (ASCII), names and values are
// trimmed of spaces and tabs, one pair of matching quotes around a value is removed, and when
// a key occurs more than once the first occurrence wins. Values are cut to
// kMaxValueCharacters code points and always come back as valid UTF-8.
//
// Reentrant: distinct objects may be used from different threads; one object from one thread
// at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumigrab {

class IniDocument {
public:
    // Longest value a read returns, in code points (the private-profile buffer held 260 wide
    // characters including the terminator).
    static constexpr std::size_t kMaxValueCharacters = 259;

    // Never fails: lines that are neither a section header, a key, a comment nor blank are
    // kept as they are and otherwise ignored.
    static IniDocument Parse(std::string_view text);
    // The whole text, one "\n" after every line.
    std::string Serialize() const;

    // The value of the first occurrence of the key in any section of that name, or nothing
    // when there is none. Cut to maxCharacters code points: the private-profile limit unless
    // a caller needs whole values (paths, which must come back as they were stored).
    std::optional<std::string> Find(std::string_view section, std::string_view key,
                                    std::size_t maxCharacters = kMaxValueCharacters) const;
    // Find with the private-profile default: a missing key reads as the empty text.
    std::string Get(std::string_view section, std::string_view key,
                    std::size_t maxCharacters = kMaxValueCharacters) const;

    // Sets the first occurrence of the key and drops later duplicates, adds the key at the end
    // of the first section of that name, or adds the section at the end of the document. Line
    // breaks and NUL characters in the value become spaces (a value stays one line), and the
    // value is quoted when trimming or quote removal would otherwise change it on reading.
    // Returns false, changing nothing, when the section or key name cannot be written as one
    // (empty, a line break, "=" in a key, "]" in a section, or spaces around it).
    bool Set(std::string_view section, std::string_view key, std::string_view value);

private:
    enum class LineKind { Other, Section, Entry };
    struct Line {
        LineKind kind = LineKind::Other;
        std::string text;  // the line as stored, without its line break
        // Section lines: offset and length of the section name in text; entry lines: of the
        // key, then of the raw value.
        std::size_t nameBegin = 0, nameLength = 0;
        std::size_t valueBegin = 0, valueLength = 0;

        std::string_view Name() const;
        std::string_view RawValue() const;
    };

    static Line ParseLine(std::string line);
    static Line MakeEntry(std::string_view key, std::string_view value);
    static Line MakeSection(std::string_view section);
    // Index of the first section line with that name, or lines_.size().
    std::size_t FindSection(std::string_view section) const;
    // Index of the first entry line of that key inside sections of that name, or lines_.size().
    std::size_t FindEntry(std::string_view section, std::string_view key) const;

    std::vector<Line> lines_;
};

}  // namespace lumigrab
