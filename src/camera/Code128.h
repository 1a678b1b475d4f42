// CODE-128 (code set B) symbols, encoded from the symbology's table so that any reader decodes
// what the virtual camera prints.
#pragma once

#include <opencv2/core/mat.hpp>

#include <string_view>
#include <vector>

namespace lumigrab {

// Widths in modules of the alternating bars and spaces (bar first) of the whole symbol: start
// code B, the characters, the check character and the stop pattern, without quiet zones.
// Empty when the text holds a character outside printable ASCII (32..126) or is empty.
std::vector<int> EncodeCode128B(std::string_view text);

// Draws the symbol black on white into area of a BGR or gray canvas, with quiet zones of ten
// modules on both sides; false when the text cannot be encoded or the area is too narrow for
// one pixel per module.
bool DrawCode128B(cv::Mat& canvas, const cv::Rect& area, std::string_view text);

}  // namespace lumigrab
