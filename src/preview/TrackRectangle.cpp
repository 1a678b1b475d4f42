/*
 * Implements a rectangle overlay that the user draws, moves and resizes with the mouse. The
 * rectangle is stored as two corners in outline_, in frame coordinates, while mouse points arrive
 * in display coordinates and are converted with scale. Calls come as Press, then any number of
 * Drags, then Release. While the box is undefined, the press sets the first corner and Release
 * fixes the rectangle. Once it is defined, a press picks one of eight handles or the interior, and
 * each Drag moves that handle by the mouse's step since the previous call.
 */
#include "preview/TrackRectangle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lumigrab {

namespace {

// A hit needs both |dx| and |dy| at most 10, so the hit area extends 10 pixels on each side of the
// handle point.
constexpr int kHandleReach = 10;  // a handle is hit within a 21 x 21 square

// Second corner at least kMinimumSide away from the first along one axis, on its own side.
float AwayFromFirst(float first, float second) {
    if (std::abs(second - first) >= CTrackRectangle::kMinimumSide)
        return second;
    // For example, first = 100 and second = 103 gives 100 + kMinimumSide, keeping the drag
    // direction while forcing the minimum size.
    return second >= first ? first + CTrackRectangle::kMinimumSide
                           : first - CTrackRectangle::kMinimumSide;
}

// Keeps a freshly drawn box's extent along one axis inside [0, edge].
void KeepInside(float& low, float& high, int edge) {
    if (low < 0)
        low = 0;
    if (low >= edge)
        low = edge - CTrackRectangle::kMinimumSide;
    if (high < 0)
        high = CTrackRectangle::kMinimumSide;
    if (high > edge)
        high = static_cast<float>(edge);
}

}  // namespace

CTrackRectangle::CTrackRectangle(int lineWidth, bool defined)
    : CDrawObject(lineWidth), defined_(defined) {}

cv::Point2f CTrackRectangle::TopLeft() const {
    return outline_.size() >= 2 ? outline_[0] : cv::Point2f();
}

cv::Point2f CTrackRectangle::BottomRight() const {
    return outline_.size() >= 2 ? outline_[1] : cv::Point2f();
}

void CTrackRectangle::SetCorners(cv::Point2f topLeft, cv::Point2f bottomRight) {
    outline_ = {topLeft, bottomRight};
}

void CTrackRectangle::OutlineTurned() {
    if (outline_.size() < 2)
        return;
    const cv::Point2f a = outline_[0], b = outline_[1];
    // Reorders the two corners so that outline_[0] is the top-left and outline_[1] the
    // bottom-right again.
    SetCorners({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});
}

void CTrackRectangle::SetRect(const cv::Rect& rect, bool keepAspect) {
    SetCorners(rect.tl(), rect.br());
    keepAspect_ = keepAspect;
    defined_ = true;
}

std::array<cv::Point, 8> CTrackRectangle::HandlePoints(double scale) const {
    const cv::Point tl = DisplayFromFrame(TopLeft(), scale);
    // The bottom-right handles sit on the last pixel inside the box, not on the exclusive corner.
    const cv::Point br = DisplayFromFrame(BottomRight(), scale) - cv::Point(1, 1);
    const int midX = (tl.x + br.x) / 2;
    const int midY = (tl.y + br.y) / 2;
    // Handles run clockwise from the top-left: 0 top-left, 1 top middle, 2 top-right, 3 right
    // middle, 4 bottom-right, 5 bottom middle, 6 bottom-left, 7 left middle. ResizeOrMove and
    // CursorFor rely on this numbering.
    return {cv::Point(tl.x, tl.y), {midX, tl.y}, {br.x, tl.y}, {br.x, midY},
            {br.x, br.y},          {midX, br.y}, {tl.x, br.y}, {tl.x, midY}};
}

int CTrackRectangle::HandleAt(cv::Point point, double scale) const {
    if (outline_.size() < 2)
        return kNoHandle;
    const std::array<cv::Point, 8> handles = HandlePoints(scale);
    // Handles are tested before the interior, so a point near a corner picks the handle even if it
    // lies up to 10 pixels outside the box.
    for (int i = 0; i < 8; ++i) {
        if (std::abs(point.x - handles[i].x) <= kHandleReach &&
            std::abs(point.y - handles[i].y) <= kHandleReach) {
            return i;
        }
    }
    const cv::Point tl = DisplayFromFrame(TopLeft(), scale);
    const cv::Point br = DisplayFromFrame(BottomRight(), scale);
    if (point.x >= tl.x && point.x < br.x && point.y >= tl.y && point.y < br.y)
        return kMoveHandle;
    return kNoHandle;
}

OverlayCursor CTrackRectangle::CursorFor(int handle) const {
    switch (handle) {
        // Opposite handles share a cursor because they resize along the same direction.
        case 0:
        case 4:
            return OverlayCursor::SizeNWSE;
        case 1:
        case 5:
            return OverlayCursor::SizeNS;
        case 2:
        case 6:
            return OverlayCursor::SizeNESW;
        case 3:
        case 7:
            return OverlayCursor::SizeWE;
        case kMoveHandle:
            return OverlayCursor::SizeAll;
        default:
            return OverlayCursor::Arrow;
    }
}

bool CTrackRectangle::Press(cv::Point point, double scale) {
    // An undefined box starts drawing here: both corners sit at the press point until Drag moves
    // the second one.
    if (!defined_) {
        const cv::Point2f first = FrameFromDisplay(point, scale);
        outline_ = {first, first};
        pressed_ = true;
        lastPoint_ = point;
        cursor_ = OverlayCursor::Cross;
        return true;
    }
    const int handle = HandleAt(point, scale);
    activeHandle_ = handle;
    cursor_ = CursorFor(handle);
    // A click that misses every handle and the interior deselects the box and reports the press as
    // not taken.
    if (handle == kNoHandle) {
        selected_ = false;
        return false;
    }
    selected_ = true;
    pressed_ = true;
    lastPoint_ = point;
    return true;
}

void CTrackRectangle::Drag(cv::Point point, double scale) {
    if (!pressed_)
        return;
    if (!defined_) {
        outline_[1] = FrameFromDisplay(point, scale);
        return;
    }
    // Mouse steps are turned into frame units. At scale 0.5, a 10-pixel move becomes 20 frame
    // pixels. lastPoint_ is updated so that each call applies only the new step.
    const cv::Point2f delta((point.x - lastPoint_.x) / scale, (point.y - lastPoint_.y) / scale);
    lastPoint_ = point;
    if (keepAspect_) {
        ResizeOrMoveKeepingAspect(activeHandle_, delta);
    } else {
        ResizeOrMove(activeHandle_, delta);
    }
}

void CTrackRectangle::Release(cv::Point point, double scale) {
    if (!pressed_)
        return;
    pressed_ = false;
    // Only a box still being drawn is finalised here. A move or resize has already been applied
    // step by step by Drag.
    if (!defined_)
        FinishDrawing(point, scale);
}

void CTrackRectangle::FinishDrawing(cv::Point point, double scale) {
    const cv::Point2f first = outline_[0];
    // The corner is taken from the release point, not from the last Drag.
    cv::Point2f second = FrameFromDisplay(point, scale);
    second.x = AwayFromFirst(first.x, second.x);
    second.y = AwayFromFirst(first.y, second.y);
    cv::Point2f tl(std::min(first.x, second.x), std::min(first.y, second.y));
    cv::Point2f br(std::max(first.x, second.x), std::max(first.y, second.y));
    const bool inside = tl.x >= 0 && tl.y >= 0 && br.x <= frame_.width && br.y <= frame_.height;
    // Clamping happens only when the frame size is known and the drawn box leaves the frame.
    if (!frame_.empty() && !inside) {
        KeepInside(tl.x, br.x, frame_.width);
        KeepInside(tl.y, br.y, frame_.height);
    }
    SetCorners(tl, br);
    defined_ = true;
    selected_ = true;
}

bool CTrackRectangle::IsOver(cv::Point point, double scale) {
    if (!defined_) {
        cursor_ = OverlayCursor::Cross;
        return true;
    }
    const int handle = HandleAt(point, scale);
    // While no button is held, the active handle follows the hover position, but only for a
    // selected box.
    if (!pressed_)
        activeHandle_ = selected_ ? handle : kNoHandle;
    cursor_ = CursorFor(handle);
    return handle != kNoHandle;
}

void CTrackRectangle::ApplyResize(cv::Point2f topLeft, cv::Point2f bottomRight) {
    const cv::Point2f oldTl = TopLeft(), oldBr = BottomRight();
    const float oldWidth = oldBr.x - oldTl.x, newWidth = bottomRight.x - topLeft.x;
    // Each axis is checked on its own. A change that would leave that side below kMinimumSide and
    // smaller than before is undone for that axis, while growing is always allowed.
    if (newWidth < kMinimumSide && newWidth < oldWidth) {
        topLeft.x = oldTl.x;
        bottomRight.x = oldBr.x;
    }
    const float oldHeight = oldBr.y - oldTl.y, newHeight = bottomRight.y - topLeft.y;
    if (newHeight < kMinimumSide && newHeight < oldHeight) {
        topLeft.y = oldTl.y;
        bottomRight.y = oldBr.y;
    }
    SetCorners(topLeft, bottomRight);
}

void CTrackRectangle::ResizeOrMove(int handle, cv::Point2f delta) {
    if (outline_.size() < 2)
        return;
    cv::Point2f tl = TopLeft(), br = BottomRight();
    switch (handle) {
        case kMoveHandle:
            // Moving keeps the size and skips the minimum-size check.
            SetCorners(tl + delta, br + delta);
            return;
        case 0:
            tl += delta;
            break;
        case 1:
            tl.y += delta.y;
            break;
        case 2:
            br.x += delta.x;
            tl.y += delta.y;
            break;
        case 3:
            br.x += delta.x;
            break;
        case 4:
            br += delta;
            break;
        case 5:
            br.y += delta.y;
            break;
        case 6:
            tl.x += delta.x;
            br.y += delta.y;
            break;
        case 7:
            tl.x += delta.x;
            break;
        default:
            return;
    }
    ApplyResize(tl, br);
}

void CTrackRectangle::ResizeOrMoveKeepingAspect(int handle, cv::Point2f delta) {
    if (outline_.size() < 2)
        return;
    cv::Point2f tl = TopLeft(), br = BottomRight();
    const float width = br.x - tl.x, height = br.y - tl.y;
    // A degenerate box, or a move, has no ratio to keep and falls back to the free resize.
    if (handle == kMoveHandle || width <= 0 || height <= 0) {
        ResizeOrMove(handle, delta);
        return;
    }
    // For a 200 x 100 box, heightPerWidth is 0.5, so handle 4 dragged by dx = 20 moves the
    // bottom-right corner by (20, 10).
    const float heightPerWidth = height / width, widthPerHeight = width / height;
    switch (handle) {
        case 0:
            tl.x += delta.x;
            tl.y += delta.x * heightPerWidth;
            break;
        // Side handles 1 and 5 follow the vertical step and change the width with it. The other
        // handles follow the horizontal step.
        case 1:
            tl.y += delta.y;
            br.x -= delta.y * widthPerHeight;
            break;
        case 2:
            br.x += delta.x;
            tl.y -= delta.x * heightPerWidth;
            break;
        case 5:
            br.y += delta.y;
            br.x += delta.y * widthPerHeight;
            break;
        case 6:
        // The left-middle handle behaves like the bottom-left corner, and the right-middle handle
        // like the bottom-right corner.
        case 7:
            tl.x += delta.x;
            br.y -= delta.x * heightPerWidth;
            break;
        case 3:
        case 4:
            br.x += delta.x;
            br.y += delta.x * heightPerWidth;
            break;
        default:
            return;
    }
    ApplyResize(tl, br);
}

cv::Rect CTrackRectangle::InvalidationRect(double scale) const {
    const cv::Point tl = DisplayFromFrame(TopLeft(), scale);
    const cv::Point br = DisplayFromFrame(BottomRight(), scale);
    // The margin is truncated to an integer. For example, line width 5 at scale 0.5 gives max(2.5,
    // 5) = 5, so grow is 6 and the rectangle gains 6 pixels on every side.
    const int grow = static_cast<int>(std::max(lineWidth_ * scale, 5.0)) + 1;
    return cv::Rect(tl, br) + cv::Size(2 * grow, 2 * grow) - cv::Point(grow, grow);
}

}  // namespace lumigrab
