// The image types the colour, shadow and watermark stages work on, and the reduced copy their
// background estimates are made on.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace lumigrab {

// An 8-bit page with one (gray, black and white) or three (BGR) channels.
inline bool IsPageImage(const cv::Mat& image) {
    return !image.empty() && image.depth() == CV_8U &&
           (image.channels() == 1 || image.channels() == 3);
}

inline bool IsGrayImage(const cv::Mat& image) {
    return !image.empty() && image.type() == CV_8UC1;
}

// Bilinear reduction to one tenth in both directions; a side under 5 pixels, which would
// round to nothing, keeps one.
inline cv::Mat ShrinkToTenth(const cv::Mat& image) {
    cv::Mat small;
    if (image.cols >= 5 && image.rows >= 5) {
        cv::resize(image, small, cv::Size(), 0.1, 0.1, cv::INTER_LINEAR);
    } else {
        const cv::Size size(std::max(1, cvRound(image.cols * 0.1)),
                            std::max(1, cvRound(image.rows * 0.1)));
        cv::resize(image, small, size, 0, 0, cv::INTER_LINEAR);
    }
    return small;
}

}  // namespace lumigrab
