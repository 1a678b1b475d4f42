// Median filter of 8-bit one-channel images with a square window and replicated borders:
// the same result as cv::medianBlur, computed for 64 pixels at once by settling the median's
// bits from the highest down (count the window values below each candidate). With AVX-512
// several times faster than OpenCV's histogram method at the apertures detection uses.
// Reentrant.
#pragma once

#include <opencv2/core.hpp>

namespace lumigrab {

// The whole image. aperture: odd, at least 1 (above 15 cv::medianBlur does the work).
void MedianBlur(const cv::Mat& gray, cv::Mat& out, int aperture);

// Rows [top, bottom) of the median of the image that padded holds with aperture / 2
// replicated pixels added on every side (cv::copyMakeBorder, BORDER_REPLICATE). out has the
// unpadded size and type CV_8UC1; other rows stay untouched. Stripes of one image may run
// in parallel. Apertures above 15 fall back to sorting every window (slow).
void MedianRows(const cv::Mat& padded, int aperture, int top, int bottom, cv::Mat& out);

// The padding MedianRows expects.
cv::Mat PadForMedian(const cv::Mat& gray, int aperture);

}  // namespace lumigrab
