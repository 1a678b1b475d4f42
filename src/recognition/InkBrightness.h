// The brightness step shared by the size normalizers: the ink's contrast stops mattering.
#pragma once

#include <opencv2/core.hpp>

namespace lumigrab::ocr {

// Brings the mean of the pixels of at least 5 to 128 (8-bit image); the faint ones are scaled
// alike, values above 255 become 255, the rest are truncated.
void NormalizeInkBrightness(cv::Mat& image);

}  // namespace lumigrab::ocr
