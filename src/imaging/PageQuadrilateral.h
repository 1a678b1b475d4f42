// The page's own four sides for deformation correction, beyond the rectangle's bands: a page
// photographed at an angle is a trapezoid whose slanted sides leave the narrow band around
// the enclosing rectangle's sides. Reentrant.
//
// A side the band search did not find (or found without a page edge along it) is searched
// again in a wide band, up to 35 degrees off the rectangle's direction, among the strongest
// straight lines of the edge map; a side on the frame's edge is a candidate too (a page
// running off the frame). Each candidate is judged by the step across it between its
// neighbours: along a page edge the page stays lighter (or darker, or bluer, or warmer)
// than what lies outside. The new quadrilateral is accepted only when every side shows that
// step along most of its length; otherwise the band search's sides stay.
#pragma once

#include "imaging/Perspective.h"

#include <opencv2/core.hpp>

#include <array>

namespace lumigrab {

// reduced: the frame (8-bit BGR or gray) at the working scale; edges: its binary edge map;
// rect: the detected rectangle at the same scale; sides (top, right, bottom, left) and found:
// the band search's result, improved in place. Returns which sides lie on the frame's edge.
std::array<bool, 4> WidenSideSearch(const cv::Mat& reduced, const cv::Mat& edges,
                                    const cv::RotatedRect& rect, std::array<NormalLine, 4>& sides,
                                    const std::array<bool, 4>& found);

}  // namespace lumigrab
