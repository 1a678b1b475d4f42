// The gray picture the decoders read.
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

namespace lumigrab {

// One continuous 8-bit plane: one channel as it is; three or four channels with the RGB
// weights on the stored order, as every gray page of this system; another channel count by
// its first channel. Empty for empty input and for depths other than 8 bits.
cv::Mat GrayPlane(const cv::Mat& image);

}  // namespace lumigrab
