/*
 * Case folding covers ASCII only: bytes outside A to Z, including those above 0x7F, compare
 * exactly.
 */
#include "recognition/OcrNames.h"

namespace lumigrab::ocr {

namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Equal length plus a prefix match gives equality, so "new" equals "NEW" but "NEW" does not
    // equal "NEW:MQDF".
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != Lower(prefix[i]))
            return false;
    }
    return true;
}

}  // namespace lumigrab::ocr
