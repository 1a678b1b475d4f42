// Geometry of the rotated rectangles that detection produces: their corners, their
// replacement by an upright box when the fit is poor, and the closing of outlines cut off
// by two image borders. Reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <vector>

namespace lumigrab {

// The four corners turned about the centre by the angle (pi taken as 3.141592653589793),
// in the rectangle's own order: top-left, top-right, bottom-right, bottom-left.
std::array<cv::Point2f, 4> RotatedRectCornerPoints(const cv::RotatedRect& rect);

// The same corners rounded to the nearest integer, closed by repeating the first: 5 points.
std::vector<cv::Point> ClosedCornerList(const cv::RotatedRect& rect);

// Brings a cv::minAreaRect result into the angle range [-90, 0) with the same geometry
// (current OpenCV reports (0, 90]).
cv::RotatedRect NormalizeAngle(const cv::RotatedRect& rect);

// Replaces the rectangle by the upright box when one of its corners lies outside the box by
// more than half of the rectangle's shorter side (a skewed fit of an irregular outline).
cv::RotatedRect RefineByBox(const cv::RotatedRect& rect, const cv::Rect& box);

// Closes an outline that touches two adjacent borders of a cols x rows image through the
// image corner where they meet: the points run from the outline's end on one border to its
// end on the other, then the corner. corner: 0 top-left, 1 top-right, 2 bottom-right,
// 3 bottom-left.
std::vector<cv::Point> CloseCornerPiece(const std::vector<cv::Point>& outline, int corner, int cols,
                                        int rows);

// Four points in display order: the top-left one first, then clockwise on screen.
std::array<cv::Point2f, 4> ClockwiseFromTopLeft(const std::array<cv::Point2f, 4>& points);

}  // namespace lumigrab
