/*
 * Loads a word list from a file or from text and answers membership and prefix queries on it by
 * binary search. Load bounds and reads the file whole, then hands the text to Parse. Parse checks
 * the header and every line, and records each word as offsets into the kept text. Any failure
 * leaves both the text and the offsets empty.
 */
#include "recognition/WordList.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace lumigrab::ocr {

namespace {

constexpr std::string_view kHeader = "lumigrab-words 1\n";
// A word list of every English word form is a few megabytes; far more is no word list.
constexpr std::uintmax_t kLargestFile = 16u << 20;
// Longer than any word the list is meant for (and than a line of print holds).
constexpr std::size_t kLongestWord = 48;

bool SmallLetters(std::string_view word) {
    return std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

bool WordList::Load(const std::string& path) {
    // Cleared first, so every early false return leaves an empty list.
    text_.clear();
    words_.clear();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kLargestFile)
        return false;
    std::ifstream file(path, std::ios::binary);
    std::string text(size, '\0');
    // Must read exactly `size` bytes and then find end of file.
    if (!file.read(text.data(), static_cast<std::streamsize>(size)) ||
        file.peek() != std::ifstream::traits_type::eof())
        return false;  // cut short or grown while read
    return Parse(std::move(text));
}

bool WordList::Parse(std::string text) {
    text_ = std::move(text);
    words_.clear();
    const std::string_view all(text_);
    // With "lumigrab-words 1\napple\nbee\n", the words start at 17 (the header's length) and give
    // spans {17,22} and {23,26}.
    bool good = all.starts_with(kHeader) && all.ends_with('\n');
    for (std::size_t start = kHeader.size(); good && start < all.size();) {
        const std::size_t end = all.find('\n', start);
        const std::string_view word = all.substr(start, end - start);
        // Each word must be strictly greater than the one before, so duplicates fail and binary
        // search holds.
        good = end != std::string_view::npos && !word.empty() && word.size() <= kLongestWord &&
               SmallLetters(word) && (words_.empty() || Word(words_.back()) < word);
        // The span is pushed even for a bad line; the loop then stops, and the whole list is
        // cleared below.
        words_.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)});
        start = end + 1;
    }
    // A header with no words is refused too.
    good = good && !words_.empty();
    if (!good) {
        words_.clear();
        text_.clear();
    }
    return good;
}

std::string_view WordList::Word(const Span& span) const {
    return std::string_view(text_).substr(span.begin, span.end - span.begin);
}

bool WordList::Contains(std::string_view word) const {
    // Finds the first word not less than `word`; in the strictly ascending list this is the only
    // place it can be.
    const auto first = std::lower_bound(
        words_.begin(), words_.end(), word,
        [this](const Span& span, std::string_view value) { return Word(span) < value; });
    return first != words_.end() && Word(*first) == word;
}

bool WordList::HasPrefix(std::string_view prefix) const {
    // Words that start with `prefix` form one run beginning at the first word not less than
    // `prefix`, so checking that word is enough. An empty prefix is true for any loaded list.
    const auto first = std::lower_bound(
        words_.begin(), words_.end(), prefix,
        [this](const Span& span, std::string_view value) { return Word(span) < value; });
    return first != words_.end() && Word(*first).starts_with(prefix);
}

}  // namespace lumigrab::ocr
