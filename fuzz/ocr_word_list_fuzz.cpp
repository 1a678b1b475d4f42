// The OCR word list from arbitrary file content: it is used or refused, never a crash; a list
// that is used holds each of its words and their prefixes, and a refused one holds nothing.
#include "recognition/WordList.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    lumigrab::ocr::WordList list;
    const bool used = list.Parse(text);
    if (used == list.Empty())
        std::abort();
    if (!used)
        return 0;
    // Every line after the header is a word of the list.
    const std::string_view all(text);
    for (std::size_t start = all.find('\n') + 1; start < all.size();) {
        const std::size_t end = all.find('\n', start);
        const std::string_view word = all.substr(start, end - start);
        if (!list.Contains(word) || !list.HasPrefix(word.substr(0, word.size() / 2)))
            std::abort();
        start = end + 1;
    }
    return 0;
}
