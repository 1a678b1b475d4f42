/*
 * Converts points between display and frame coordinates and supplies the overlay base class's
 * shared geometry: selection, turning the outline with the frame, and its bounding rectangle. Each
 * turn maps every outline point and then calls OutlineTurned so derived objects can update their
 * own state.
 */
#include "preview/DrawObject.h"

#include <algorithm>
#include <cmath>

namespace lumigrab {

// For example, at scale 0.25 the display point (10, 4) gives (40, 16) plus floor(2), which is (42,
// 18). At scale 0.6, floor(0.83) is 0, so no shift is added.
cv::Point2f FrameFromDisplay(cv::Point display, double scale) {
    double x = display.x / scale;
    double y = display.y / scale;
    if (scale < 1) {
        const double centre = std::floor(0.5 / scale);
        x += centre;
        y += centre;
    }
    return {static_cast<float>(x), static_cast<float>(y)};
}

cv::Point DisplayFromFrame(cv::Point2f frame, double scale) {
    return {static_cast<int>(std::lround(frame.x * scale)),
            static_cast<int>(std::lround(frame.y * scale))};
}

// Returns the old value so the caller can tell whether the selection changed.
bool CDrawObject::Select(bool selected) {
    const bool previous = selected_;
    selected_ = selected;
    return previous;
}

template <typename Map>
void CDrawObject::TurnPoints(Map map) {
    for (cv::Point2f& point : outline_)
        point = map(point);
    OutlineTurned();
}

void CDrawObject::TurnBy90(cv::Size frame) {
    // For example, in a 640 x 480 frame the point (0, 0) becomes (479, 0).
    TurnPoints([&](cv::Point2f p) { return cv::Point2f(frame.height - 1 - p.y, p.x); });
}

void CDrawObject::TurnBy270(cv::Size frame) {
    TurnPoints([&](cv::Point2f p) { return cv::Point2f(p.y, frame.width - 1 - p.x); });
}

void CDrawObject::TurnBy180(cv::Size frame) {
    TurnPoints(
        [&](cv::Point2f p) { return cv::Point2f(frame.width - 1 - p.x, frame.height - 1 - p.y); });
}

cv::Rect CDrawObject::GetRect() const {
    // An empty outline gives an empty rectangle at the origin.
    if (outline_.empty())
        return {};
    float left = outline_[0].x, right = left, top = outline_[0].y, bottom = top;
    for (const cv::Point2f& p : outline_) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const int l = static_cast<int>(std::lround(left));
    const int t = static_cast<int>(std::lround(top));
    // The extremes are rounded before subtracting. For example, x values of 1.4 and 5.6 give left
    // 1 and width 6 - 1 = 5.
    return {l, t, static_cast<int>(std::lround(right)) - l,
            static_cast<int>(std::lround(bottom)) - t};
}

}  // namespace lumigrab
