// Edge strength shared by document detection and the perspective refinement: median
// filtering against paper texture and sensor noise, then the L1 Sobel gradient magnitude.
// Reentrant.
#pragma once

#include <opencv2/core.hpp>

namespace lumigrab {

// The image reduced by scale in both directions (bilinear); a side that would round to
// nothing keeps one pixel.
cv::Mat ReduceForDetection(const cv::Mat& image, double scale);

// Per channel: median filter, Sobel in x and y (32-bit float, default border), |gx| + |gy|;
// the channels' sums added in channel order. Runs the channels and row stripes on all cores;
// the result is the same as a single-threaded pass.
cv::Mat EdgeStrength(const cv::Mat& image, int medianAperture, int gradientAperture);

// The median-filtered gradient of a one-channel image: |gx| + |gy| and its direction in
// degrees (cv::phase), row stripes on all cores.
void MedianGradientField(const cv::Mat& gray, int medianAperture, int gradientAperture,
                         cv::Mat& magnitude, cv::Mat& direction);

// 255 where strength > mean + factor * sqrt(standard deviation), else 0, as 8 bits.
cv::Mat ThresholdEdges(const cv::Mat& strength, double factor);

// Apertures OpenCV accepts: odd medians from 1, Sobel apertures 1, 3, 5 or 7.
bool ValidApertures(int medianAperture, int gradientAperture);

}  // namespace lumigrab
