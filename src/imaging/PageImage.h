// The image types the colour, shadow and watermark stages work on.
#pragma once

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

}  // namespace lumigrab
