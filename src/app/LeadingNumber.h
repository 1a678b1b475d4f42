// Numbers in Sys.ini are read the way the C run-time's atoi and atof read them: leading
// white space, an optional sign, then as many digits as there are; text that does not start
// with a number reads as 0. Unlike those functions, out-of-range numbers are clamped instead
// of being undefined.
#pragma once

#include <string_view>

namespace lumigrab {

// Clamped to the int range.
int LeadingInt(std::string_view text);
// Decimal digits with an optional fraction and exponent; clamped to the finite float range.
float LeadingFloat(std::string_view text);

}  // namespace lumigrab
