// The image types that cross module borders: 8-bit BGR or 8-bit gray, not empty.
#pragma once

#include <opencv2/core.hpp>

namespace lumigrab {

inline bool IsExchangeImage(const cv::Mat& image) {
    return !image.empty() && image.dims == 2 &&
           (image.type() == CV_8UC3 || image.type() == CV_8UC1);
}

}  // namespace lumigrab
