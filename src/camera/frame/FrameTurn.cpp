/*
 * Turns frames by quarter turns with OpenCV: the angle is reduced to 0, 90, 180 or 270, and each
 * case becomes either a copy or a single cv::rotate call.
 */
#include "camera/frame/FrameTurn.h"

#include <opencv2/core.hpp>

namespace lumigrab {

int NormalizeQuarterTurn(int angle) {
    if (angle % 90 != 0)
        return -1;
    // Adding 360 lifts C++'s negative remainders, so -90 gives (-90 + 360) % 360 = 270 and 450
    // gives 90.
    return ((angle % 360) + 360) % 360;
}

bool TurnClockwiseInto(const cv::Mat& frame, int angle, cv::Mat& out) {
    const int turn = NormalizeQuarterTurn(angle);
    if (frame.empty() || turn < 0)
        return false;
    switch (turn) {
        case 0:
            frame.copyTo(out);
            break;
        case 90:
            cv::rotate(frame, out, cv::ROTATE_90_CLOCKWISE);
            break;
        case 180:
            cv::rotate(frame, out, cv::ROTATE_180);
            break;
        default:
            cv::rotate(frame, out, cv::ROTATE_90_COUNTERCLOCKWISE);
            break;
    }
    return true;
}

cv::Mat TurnClockwise(const cv::Mat& frame, int angle) {
    cv::Mat out;
    TurnClockwiseInto(frame, angle, out);
    return out;
}

}  // namespace lumigrab
