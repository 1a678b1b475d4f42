// Rescaling by factors, as the reduced working copies of the page stages are made, for
// pictures of any size.
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace lumigrab {

// The size cv::resize gives a picture scaled by fx and fy: each side rounded to the nearest
// whole number, halves to even. A side can round to nothing (5 pixels scaled by 0.1), which
// cv::resize refuses.
cv::Size ScaledSize(cv::Size size, double fx, double fy);

// cv::resize by fx and fy (bilinear unless told otherwise). A side that would round to nothing
// keeps one pixel, so a strip of a page still has a reduced copy. Empty only for an empty
// picture.
cv::Mat ResizeByFactors(const cv::Mat& image, double fx, double fy,
                        int interpolation = cv::INTER_LINEAR);

}  // namespace lumigrab
