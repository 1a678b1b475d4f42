// Byte-structure tests of text (internal).
#pragma once

#include <string_view>

namespace lumigrab::encoding {

// Every byte is below 0x80.
bool IsAscii(std::string_view text);
// Well-formed UTF-8 (RFC 3629): no overlong forms, surrogates or values above U+10FFFF, and
// the text does not end inside a sequence.
bool IsWellFormedUtf8(std::string_view text);

}  // namespace lumigrab::encoding
