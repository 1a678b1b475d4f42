// Finding the text lines of a page for the OCR pipeline: a stroke-contrast image that keeps
// thin strokes and drops wide dark areas, and line regions grown from character blobs.
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace lumigrab::ocr {

// Dark where a pixel of the gray image is darker than every pair of pixels `strokeLength`
// apart that straddles it in one of four directions (a thin stroke); light elsewhere.
cv::Mat StrokeContrast(const cv::Mat& gray, int strokeLength = 5);

struct TextLine {
    cv::Mat image;  // character ink (255) inside the line's region, 0 elsewhere
    cv::Rect rect;  // in page pixels
};

// Lines from the line image (ink 0) and the character image (ink 0), in the order the
// contour search gives them. Regions smaller than 1024 pixels are dropped.
std::vector<TextLine> FindTextLines(const cv::Mat& lineImage, const cv::Mat& characterImage);

}  // namespace lumigrab::ocr
