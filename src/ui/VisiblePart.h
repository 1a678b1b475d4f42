// The part of a frame the display shows, scaled to display pixels. Runs on the preview's
// rendering thread for live frames, so the user-interface thread never scales a full frame
// while the camera streams.
#pragma once

#include <opencv2/core.hpp>

namespace lumigrab {

// The pixels of the scaled frame (frame scaled by `scale`) inside `source`, as a new
// CV_8UC3 image of source's size. Shrinking averages the covered pixels, so printed text stays
// readable at the fit scale; enlarging interpolates. Empty when there is nothing to show.
cv::Mat ScaleVisiblePart(const cv::Mat& frame, double scale, const cv::Rect& source);

}  // namespace lumigrab
