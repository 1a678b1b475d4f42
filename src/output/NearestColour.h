// Palette indices of a colour picture: each pixel takes the palette colour nearest to it.
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace lumigrab {

// Indices (CV_8UC1) into palette (at most 256 BGR colours, not empty) of the nearest colour,
// by squared distance (the first of equally near ones), for every pixel of an 8-bit BGR
// picture.
cv::Mat MapToNearestColours(const cv::Mat& bgr, const std::vector<cv::Vec3b>& palette);

}  // namespace lumigrab
