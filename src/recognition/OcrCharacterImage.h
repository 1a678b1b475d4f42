// The two-level images of the OCR pipeline and the character image it shows the classifier.
// The template trainer builds its samples with the same functions, so the classifier sees in
// use what it saw in training.
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

namespace lumigrab::ocr {

// Gaussian-weighted adaptive threshold of an 8-bit gray image: 255 where a pixel is brighter
// than its local mean lowered by `offset`, 0 elsewhere (ink).
cv::Mat AdaptiveThreshold(const cv::Mat& gray, int blockSize, int offset);

// Block size of the character image's threshold.
inline constexpr int kCharacterThresholdBlock = 51;

// The classifier's view of one character: the ink brightness of `grayCrop` (ink bright) inside
// the stroke mask `binaryCrop` (ink non-zero) widened by one pixel, black elsewhere.
cv::Mat PrepareCharImage(const cv::Mat& binaryCrop, const cv::Mat& grayCrop);

}  // namespace lumigrab::ocr
