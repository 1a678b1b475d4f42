// Deformation correction: the four sides of a detected page are re-found as the strongest
// straight edges near the rectangle's sides (a Hough search limited to a band and to +-10
// degrees of the expected direction), and their intersections define a perspective
// transform that maps the page onto an upright rectangle. Reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <optional>

namespace lumigrab {

struct PerspectiveCut {
    cv::Mat transform;                   // 3 x 3, CV_64F, for cv::warpPerspective
    cv::Size size;                       // output width and height
    std::array<cv::Point2f, 4> corners;  // refined corners in the frame, in transform order
};

// Refines rect (full-resolution coordinates) against the edges of image. Always yields a
// transform for a non-empty image and finite rectangle; a side without an edge keeps the
// rectangle's own side. Empty transform for an empty image or a non-finite rectangle.
PerspectiveCut BuildPerspective(const cv::Mat& image, const cv::RotatedRect& rect,
                                int gradientAperture = 3, int medianAperture = 9,
                                double thresholdFactor = 8.0, int trim = 0,
                                double workingScale = 0.2);

// cv::warpPerspective with the cut's transform and size, bilinear, black outside the frame.
// Empty when the cut is empty or has no area.
cv::Mat WarpPerspectiveCut(const cv::Mat& image, const PerspectiveCut& cut);

// A line in normal form: x * cos(theta) + y * sin(theta) = rho.
struct NormalLine {
    double theta = 0;
    double rho = 0;
};

// The point where two lines cross; none for parallel lines.
std::optional<cv::Point2d> CrossingPoint(const NormalLine& a, const NormalLine& b);

// The strongest line of a binary (or weighted) 8-bit image among the angles
// [thetaMin, thetaMax) in steps of thetaStep, with at least threshold votes. False when
// there is none.
bool HoughStrongestLine(const cv::Mat& binary, int threshold, double rhoStep, double thetaStep,
                        double thetaMin, double thetaMax, NormalLine& line);

}  // namespace lumigrab
