#include "recognition/OcrCharacterImage.h"

#include <opencv2/imgproc.hpp>

namespace lumigrab::ocr {

cv::Mat AdaptiveThreshold(const cv::Mat& gray, int blockSize, int offset) {
    cv::Mat binary;
    cv::adaptiveThreshold(gray, binary, 255, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY,
                          blockSize, offset);
    return binary;
}

cv::Mat PrepareCharImage(const cv::Mat& binaryCrop, const cv::Mat& grayCrop) {
    cv::Mat widened;
    cv::dilate(binaryCrop, widened, cv::Mat());
    cv::Mat character;
    cv::bitwise_and(widened, grayCrop, character);
    return character;
}

}  // namespace lumigrab::ocr
