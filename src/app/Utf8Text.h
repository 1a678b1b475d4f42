// The one definition of well-formed UTF-8 (RFC 3629) that the settings reader, the test for
// legacy Sys.ini files and the escape of path values share, so they always agree on which
// bytes are text.
#pragma once

#include <cstddef>
#include <string_view>

namespace lumigrab {

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0 when it is none: a
// stray continuation byte, an overlong form, a surrogate, a value beyond U+10FFFF, or a
// sequence cut short. An empty text gives 0.
std::size_t Utf8SequenceLength(std::string_view text);

// True when the whole text is a series of well-formed sequences (the empty text is).
bool IsValidUtf8(std::string_view text);

}  // namespace lumigrab
