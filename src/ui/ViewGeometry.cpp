/*
 * Keeps the live frame's placement in the view consistent through frame size changes, view
 * resizes, turns, zooms and pans. Every change ends in Layout, which places each axis on its own:
 * centred where the scaled frame fits, else offset so a chosen frame point stays under a chosen
 * view point, clamped so no gap shows. frameRect_ and sourceRect_ always share a size, so the
 * display copies sourceRect_ of the scaled frame into frameRect_ of the client area. A scale_ of
 * -1 means no placement yet, and EnsureScale makes the first one. Zooming steps along kLadder but
 * never goes below the fit scale; reaching it switches fit mode on.
 */
#include "ui/ViewGeometry.h"

#include <algorithm>
#include <cmath>

namespace lumigrab {

namespace {

// Slack for comparing a scale with ladder steps, so a value reached by arithmetic still counts as
// the step it equals.
constexpr double kLadderTolerance = 1e-9;

// True only when scale matches a ladder step; a fit scale such as 0.37 is off the ladder.
bool OnLadder(double scale) {
    for (double step : ViewGeometry::kLadder) {
        if (std::abs(step - scale) < kLadderTolerance)
            return true;
    }
    return false;
}

// The smallest ladder value above scale (the top of the ladder when there is none).
double LadderAbove(double scale) {
    for (double step : ViewGeometry::kLadder) {
        if (step > scale + kLadderTolerance)
            return step;
    }
    // At or past the top step, for example scale 8, the last element (8) is returned.
    return std::end(ViewGeometry::kLadder)[-1];
}

// One axis of the layout: where the scaled frame lies in the view and which part is visible.
struct AxisPlacement {
    int frameStart;
    int length;
    int sourceStart;
};

// Example: scaledLength 400 in a 600 view gives frameStart 100, length 400, source 0. With
// scaledLength 2000, view 600, anchorScaled 1500 and anchorView 300, wanted is 1200, inside [0,
// 1400], so the frame starts at the view edge and pixel 1500 lands at 300. With anchorScaled 1900,
// wanted 1600 is clamped to 1400, so the edge wins and the anchor moves.
AxisPlacement PlaceAxis(int scaledLength, int viewLength, double anchorScaled, double anchorView) {
    if (scaledLength <= viewLength)
        return {(viewLength - scaledLength) / 2, scaledLength, 0};
    const double wanted = std::round(anchorScaled - anchorView);
    const int source = static_cast<int>(std::clamp(wanted, 0.0, double(scaledLength - viewLength)));
    return {0, viewLength, source};
}

}  // namespace

bool ViewGeometry::SetFrameSize(cv::Size frame) {
    // Frames of the same size keep the current zoom and pan.
    if (frame == frame_)
        return false;
    frame_ = frame;
    // Clearing the scale makes EnsureScale recompute the fit scale and centre the frame.
    scale_ = -1;
    EnsureScale();
    return true;
}

void ViewGeometry::SetViewSize(cv::Size view) {
    // The centre must be read before view_ changes, because VisibleCentre measures from the old
    // view size.
    const bool placed = HasFrame() && scale_ > 0;
    const cv::Point2d centre = placed ? VisibleCentre() : cv::Point2d();
    view_ = view;
    if (!HasFrame())
        return;
    // No usable scale yet, for example fit scale 0 from a zero view height: make the first
    // placement now.
    if (!placed) {
        EnsureScale();
        return;
    }
    fitScale_ = ComputeFitScale();
    if (fitMode_)
        scale_ = fitScale_;
    // The frame point that was at the old view centre goes to the new one.
    Layout(centre, {view_.width / 2.0, view_.height / 2.0});
}

void ViewGeometry::Turn(int delta) {
    if (!HasFrame())
        return;
    // Captured before frame_ swaps its sides, in the coordinates of the unturned frame.
    const cv::Point2d c = VisibleCentre();
    const double w = frame_.width, h = frame_.height;
    cv::Point2d turned = c;
    // Clockwise by 90, (x, y) goes to (h-1-y, x). Example: frame 640x480, centre (100, 50) becomes
    // (429, 100) in the 480x640 frame. Any other delta returns with nothing changed.
    if (delta == 90)
        turned = {h - 1 - c.y, c.x};
    else if (delta == 270)
        turned = {c.y, w - 1 - c.x};
    else if (delta == 180)
        turned = {w - 1 - c.x, h - 1 - c.y};
    else
        return;
    if (delta != 180)
        frame_ = {frame_.height, frame_.width};
    fitScale_ = ComputeFitScale();
    // The scale_ <= 0 case covers a frame that has never been placed.
    if (fitMode_ || scale_ <= 0)
        scale_ = fitScale_;
    Layout(turned, {view_.width / 2.0, view_.height / 2.0});
}

void ViewGeometry::ZoomIn(cv::Point2d viewAnchor) {
    if (!HasFrame() || scale_ >= 8)
        return;
    // On the ladder, below 1 doubles and from 1 adds one: 0.25 to 0.5, 3 to 4. An off-ladder fit
    // scale of 0.37 goes to 0.5.
    const double next =
        OnLadder(scale_) ? (scale_ >= 1 ? scale_ + 1 : scale_ * 2) : LadderAbove(scale_);
    ZoomTo(next, viewAnchor);
}

void ViewGeometry::ZoomOut(cv::Point2d viewAnchor) {
    if (!HasFrame() || fitMode_)
        return;
    // At or below the smallest step, with a fit scale no larger, there is nothing to zoom out to.
    if (scale_ <= kLadder[0] && scale_ >= fitScale_)
        return;
    // An off-ladder scale first rounds up to the step above, then steps down: 1.5 gives 2, then 1.
    // From 2 and up the step is minus one, below 2 it halves.
    double next = OnLadder(scale_) ? scale_ : LadderAbove(scale_);
    next = next >= 2 ? next - 1 : next * 0.5;
    ZoomTo(std::max(next, kLadder[0]), viewAnchor);
}

void ViewGeometry::ZoomTo(double scale, cv::Point2d viewAnchor) {
    // Read with the old scale and layout, before scale_ changes.
    const cv::Point2d framePoint = FramePointAt(viewAnchor);
    // The anchor is used only when it lies inside the view and shows a point of the frame;
    // otherwise the frame is centred.
    const bool anchored = viewAnchor.x >= 0 && viewAnchor.y >= 0 && viewAnchor.x < view_.width &&
                          viewAnchor.y < view_.height && framePoint.x >= 0 && framePoint.y >= 0 &&
                          framePoint.x < frame_.width && framePoint.y < frame_.height;
    // A scale below the fit scale is clamped to it and turns fit mode on.
    if (scale < fitScale_) {
        scale_ = fitScale_;
        fitMode_ = true;
    } else {
        scale_ = scale;
        fitMode_ = false;
    }
    if (anchored)
        Layout(framePoint, viewAnchor);
    else
        LayoutCentred();
}

void ViewGeometry::ResetToFit() {
    if (!HasFrame())
        return;
    fitScale_ = ComputeFitScale();
    scale_ = fitScale_;
    fitMode_ = true;
    LayoutCentred();
}

void ViewGeometry::Pan(cv::Point delta) {
    if (!HasFrame() || fitMode_)
        return;
    // Rounded the same way as in Layout, so the pan bounds match the placed rectangles.
    const int scaledWidth = static_cast<int>(std::lround(frame_.width * scale_));
    const int scaledHeight = static_cast<int>(std::lround(frame_.height * scale_));
    // A positive delta (mouse moved right or down) shows content further left or up. Example:
    // scaled width 2000, visible width 600 keeps x in [0, 1400]. The max(0, ...) keeps the range
    // valid where an axis fits.
    sourceRect_.x =
        std::clamp(sourceRect_.x - delta.x, 0, std::max(0, scaledWidth - sourceRect_.width));
    sourceRect_.y =
        std::clamp(sourceRect_.y - delta.y, 0, std::max(0, scaledHeight - sourceRect_.height));
}

cv::Point ViewGeometry::ToOverlay(cv::Point client) const {
    // Example: frameRect at (100, 0), sourceRect at (200, 50), client (150, 20) gives (250, 70).
    return client - frameRect_.tl() + sourceRect_.tl();
}

cv::Point2d ViewGeometry::FramePointAt(cv::Point2d client) const {
    // With no scale yet, (-1, -1) is off the frame, so ZoomTo falls back to centring.
    if (scale_ <= 0)
        return {-1, -1};
    // Example: scale 2, frameRect.x 100, sourceRect.x 200, client x 150 gives frame x 125.
    return {(client.x - frameRect_.x + sourceRect_.x) / scale_,
            (client.y - frameRect_.y + sourceRect_.y) / scale_};
}

double ViewGeometry::ComputeFitScale() const {
    // Without a view width or a frame, 1 is returned.
    if (view_.width <= 0 || !HasFrame())
        return 1.0;
    const double fit =
        std::min(double(view_.height) / frame_.height, double(view_.width) / frame_.width);
    // Never enlarges: view 800x600 and frame 1600x1000 give min(0.6, 0.5) = 0.5; a 400x300 frame
    // gives 1.
    return std::min(fit, 1.0);
}

void ViewGeometry::EnsureScale() {
    // Only a cleared scale (<= 0) is replaced; an existing zoom is kept.
    if (scale_ > 0)
        return;
    fitScale_ = ComputeFitScale();
    scale_ = fitScale_;
    fitMode_ = true;
    LayoutCentred();
}

void ViewGeometry::LayoutCentred() {
    Layout({frame_.width / 2.0, frame_.height / 2.0}, {view_.width / 2.0, view_.height / 2.0});
}

void ViewGeometry::Layout(cv::Point2d framePoint, cv::Point2d viewPoint) {
    // Example: width 1001 at scale 0.5 gives 500.5, rounded to 501.
    const int scaledWidth = static_cast<int>(std::lround(frame_.width * scale_));
    const int scaledHeight = static_cast<int>(std::lround(frame_.height * scale_));
    const AxisPlacement x = PlaceAxis(scaledWidth, view_.width, framePoint.x * scale_, viewPoint.x);
    const AxisPlacement y =
        PlaceAxis(scaledHeight, view_.height, framePoint.y * scale_, viewPoint.y);
    frameRect_ = {x.frameStart, y.frameStart, x.length, y.length};
    sourceRect_ = {x.sourceStart, y.sourceStart, x.length, y.length};
}

cv::Point2d ViewGeometry::VisibleCentre() const {
    // Used to keep the same frame point centred across resizes and turns.
    return FramePointAt({view_.width / 2.0, view_.height / 2.0});
}

}  // namespace lumigrab
