// Turning a frame clockwise by a multiple of 90 degrees: the affine turn whose forward map
// sends (x, y) to (H - 1 - y, x) for 90, (W - 1 - x, H - 1 - y) for 180 and (y, W - 1 - x)
// for 270. Each maps pixel centres onto pixel centres, so the result is an exact reordering of
// the pixels. Reentrant.
#pragma once

#include <opencv2/core.hpp>

namespace lumigrab {

// The frame turned clockwise by angle (any multiple of 90, negative ones included); a copy
// for 0 and 360. Empty for an empty frame or an angle that is not a multiple of 90.
cv::Mat TurnClockwise(const cv::Mat& frame, int angle);

// The same into out (reusing its buffer when the size matches); false when nothing is written.
bool TurnClockwiseInto(const cv::Mat& frame, int angle, cv::Mat& out);

// angle reduced to 0, 90, 180 or 270; -1 when it is not a multiple of 90.
int NormalizeQuarterTurn(int angle);

}  // namespace lumigrab
