/*
 * Turns an 8-bit image of any channel count into one continuous gray plane. Three- and
 * four-channel images get OpenCV's RGB weights, and other counts give channel zero.
 */
#include "recognition/GrayPlane.h"

#include <opencv2/imgproc.hpp>

namespace lumigrab {

cv::Mat GrayPlane(const cv::Mat& image) {
    if (image.empty() || image.depth() != CV_8U)
        return {};
    cv::Mat gray;
    switch (image.channels()) {
        case 1:
            gray = image;
            break;
        case 3:
            cv::cvtColor(image, gray, cv::COLOR_RGB2GRAY);
            break;
        case 4:
            cv::cvtColor(image, gray, cv::COLOR_RGBA2GRAY);
            break;
        default:
            cv::extractChannel(image, gray, 0);
            break;
    }
    // A one-channel input shares its data, so only a non-continuous view, such as a region of a
    // larger image, gets copied here.
    return gray.isContinuous() ? gray : gray.clone();
}

}  // namespace lumigrab
