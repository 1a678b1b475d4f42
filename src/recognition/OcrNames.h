// Name comparisons of the OCR factories and template tags, which ignore ASCII case.
#pragma once

#include <string_view>

namespace lumigrab::ocr {

bool EqualsNoCase(std::string_view a, std::string_view b);
// True when `text` begins with `prefix`, ignoring case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace lumigrab::ocr
