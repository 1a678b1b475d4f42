// Cutting a found document out of the frame: the upright (deskewed) cut of a rotated
// rectangle, the custom crop box, and the choice between deskew and perspective correction.
// Reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace lumigrab {

// The rectangle turned upright, landscape or portrait as its nearest axis-aligned position
// gives. Parts outside the frame come out white. Empty when a side is below 1 or the image
// is empty.
cv::Mat CutRotatedRect(const cv::Mat& image, const cv::RotatedRect& rect);

// Appends a copy of the box clamped to the image; false (nothing appended) when the clamped
// box is empty.
bool CropCustomBox(const cv::Mat& image, const cv::Rect& box, std::vector<cv::Mat>& out);

// The document at rect (found in source) cut out of companion, which has the source's size:
// through the refined perspective when deformation is on, upright otherwise.
cv::Mat CutDetectedDocument(const cv::Mat& source, const cv::Mat& companion,
                            const cv::RotatedRect& rect, bool deformation);

}  // namespace lumigrab
