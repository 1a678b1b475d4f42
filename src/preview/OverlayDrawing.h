// Small drawing helpers the overlays share when they are burned into a full-size frame.
#pragma once

#include <opencv2/core.hpp>

namespace lumigrab {

// Copies patch into frame with its top-left corner at origin; the parts outside the frame are
// cut off.
void PasteClipped(cv::Mat& frame, const cv::Mat& patch, cv::Point origin);

// image turned clockwise (on screen) by angle radians about its centre, on a square canvas
// whose side is the image's diagonal, the uncovered area filled with background.
cv::Mat TurnOnSquareCanvas(const cv::Mat& image, double angle, const cv::Scalar& background);

}  // namespace lumigrab
