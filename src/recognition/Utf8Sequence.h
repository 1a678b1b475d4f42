// Walking byte strings of uncertain encoding: barcodes deliver whatever bytes were printed.
#pragma once

#include <cstddef>
#include <string_view>

namespace lumigrab {

// The length of the valid UTF-8 sequence that starts at `at` (1 to 4), or 0 when the byte
// there does not start one (stray continuation bytes, overlong forms, surrogates, values
// beyond U+10FFFF, sequences cut short).
size_t Utf8SequenceLength(std::string_view text, size_t at);

}  // namespace lumigrab
