// The English words the engine knows, for telling a word read right from one read with a
// letter or a cut confused. The list is a text file beside the template: a first line
// "lumigrab-words 1", then one word a line, small letters a to z only, in strictly ascending
// order (the build writes it from the system's word list). Reading is bounded; a file that
// breaks any of these rules is not used at all, so a damaged list never changes the text.
//
// Thread rule: reentrant; a loaded list is only read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumigrab::ocr {

class WordList {
public:
    // Reads the list; false (and an empty list) when the file is missing, too large or
    // damaged.
    bool Load(const std::string& path);
    // Takes the list from the file's text itself.
    bool Parse(std::string text);

    bool Empty() const { return words_.empty(); }
    // `word` in small letters.
    bool Contains(std::string_view word) const;
    // True when some word of the list starts with `prefix` (small letters).
    bool HasPrefix(std::string_view prefix) const;

private:
    struct Span {
        std::uint32_t begin, end;
    };
    std::string_view Word(const Span& span) const;

    // The file's text and where each word lies in it (offsets, so that the list may be copied
    // and moved), ascending.
    std::string text_;
    std::vector<Span> words_;
};

}  // namespace lumigrab::ocr
