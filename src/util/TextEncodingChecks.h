// Byte-structure tests of text (internal).
#pragma once

#include <string_view>

namespace lumigrab::encoding {

// Every byte is below 0x80.
bool IsAscii(std::string_view text);
// Well-formed UTF-8 (RFC 3629): no overlong forms, surrogates or values above U+10FFFF, and
// the text does not end inside a sequence.
bool IsWellFormedUtf8(std::string_view text);
// The GBK byte structure: in lead position a byte below 0x81 is one character, 0x81-0xFE
// starts a pair and 0xFF ends the test with true; a trail byte must be 0x40-0xFE except 0x7F.
// False when the text ends inside a pair.
bool HasGbkStructure(std::string_view text);

}  // namespace lumigrab::encoding
