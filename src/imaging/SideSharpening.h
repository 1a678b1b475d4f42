// The page's sides placed on the full-resolution frame. Sides found on the reduced frame are
// off by up to a reduced pixel, several pixels of the frame: enough to leave a sliver of desk
// along the perspective cut. Each side is fitted again to the strongest brightness or colour
// step across it, close to where it was found, and moved a little inward, so that the cut
// holds page and no desk. Reentrant.
#pragma once

#include "imaging/Perspective.h"

#include <opencv2/core.hpp>

namespace lumigrab {

// side: a line through from and to (full-resolution frame coordinates), inside: a point on
// the page. Searches steps within reach pixels either way of the side and returns the fitted
// line moved inset pixels towards inside; the side itself when too little of it shows a step.
NormalLine SharpenSide(const cv::Mat& image, const NormalLine& side, cv::Point2d from,
                       cv::Point2d to, cv::Point2d inside, double reach, double inset);

}  // namespace lumigrab
