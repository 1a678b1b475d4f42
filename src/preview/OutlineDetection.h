// The document outlines the preview draws: the single-document detection (mode 0) or every
// document apart (other modes), run on a reduced copy of the frame.
// Reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <functional>
#include <vector>

namespace lumigrab {

// Finds outlines in frame with the given minimum area fraction; an empty list when nothing
// is found. The preview swaps this out in tests.
using OutlineDetector =
    std::function<std::vector<cv::RotatedRect>(const cv::Mat& frame, int mode, float threshold)>;

// Detection with the preview's parameters: working scale 0.2 (0.1 for frames of more than
// 5,038,848 pixels), threshold factor 8.0, threshold as minimum area fraction.
std::vector<cv::RotatedRect> DetectPreviewOutlines(const cv::Mat& frame, int mode, float threshold);

// The four corners shown for an outline, clockwise from the top-left one: the rectangle's, or
// with deformation correction on, the page's own quadrilateral as the capture's perspective
// cut finds it in the frame (at the preview's working scale).
std::array<cv::Point2f, 4> PreviewOutlineCorners(const cv::Mat& frame,
                                                 const cv::RotatedRect& outline, bool deformation);

// Draws the four sides of each outline (PreviewOutlineCorners, read from the frame before any
// side is drawn), 9 pixels thick, green when highlighted, else blue.
void DrawOutlines(cv::Mat& frame, const std::vector<cv::RotatedRect>& outlines, bool highlight,
                  bool deformation = false);

}  // namespace lumigrab
