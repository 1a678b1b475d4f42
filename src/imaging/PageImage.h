// The image types the colour, shadow and watermark stages work on, and the reduced copy their
// background estimates are made on.
#pragma once

#include "imaging/ResizeByFactors.h"

#include <opencv2/core.hpp>

namespace lumigrab {

// An 8-bit page with one (gray, black and white) or three (BGR) channels.
inline bool IsPageImage(const cv::Mat& image) {
    return !image.empty() && image.depth() == CV_8U &&
           (image.channels() == 1 || image.channels() == 3);
}

inline bool IsGrayImage(const cv::Mat& image) {
    return !image.empty() && image.type() == CV_8UC1;
}

// Bilinear reduction to one tenth in both directions; a side that would round to nothing
// keeps one pixel.
inline cv::Mat ShrinkToTenth(const cv::Mat& image) {
    return ResizeByFactors(image, 0.1, 0.1);
}

}  // namespace lumigrab
