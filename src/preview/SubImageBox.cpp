/*
 * Implements a box that draws a kept image into a frame and can only be dragged as a whole.
 * SetImage stores the image and, on the first image, sizes the box to it. BurnIn stretches the
 * image into the box's rectangle, or, while turning is on, turns it by EffectiveAngle and centres
 * the result on the box.
 */
#include "preview/SubImageBox.h"

#include "preview/OverlayDrawing.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace lumigrab {

// Line width 5, and the box starts defined, so a press moves it instead of drawing a new
// rectangle.
CSubImageBox::CSubImageBox() : CTrackRectangle(5, true) {}

int CSubImageBox::HandleAt(cv::Point point, double scale) const {
    // Only moved, never resized: the corners and edges are plain inside.
    if (outline_.size() < 2)
        return kNoHandle;
    // The interior test is half-open, so a point on the right or bottom edge counts as outside.
    const cv::Point tl = DisplayFromFrame(TopLeft(), scale);
    const cv::Point br = DisplayFromFrame(BottomRight(), scale);
    const bool inside = point.x >= tl.x && point.x < br.x && point.y >= tl.y && point.y < br.y;
    return inside ? kMoveHandle : kNoHandle;
}

OverlayCursor CSubImageBox::CursorFor(int handle) const {
    return handle == kMoveHandle ? OverlayCursor::SizeAll : OverlayCursor::Arrow;
}

void CSubImageBox::SetImage(const cv::Mat& bgr) {
    image_ = bgr;
    if (outline_.size() < 2 && !bgr.empty()) {
        SetCorners({0, 0}, cv::Point2f(static_cast<float>(bgr.cols), static_cast<float>(bgr.rows)));
    }
}

void CSubImageBox::SetTurning(bool on, double angle) {
    turning_ = on;
    angle_ = angle;
}

double CSubImageBox::EffectiveAngle() const {
    // Angles are in radians. For example, 1.2 is at least pi/4 (about 0.785), so it becomes 1.2 -
    // 1.571 = -0.371, a slight turn the other way.
    if (std::abs(angle_) < CV_PI / 4)
        return angle_;
    return angle_ > 0 ? angle_ - CV_PI / 2 : angle_ + CV_PI / 2;
}

void CSubImageBox::BurnIn(cv::Mat& frame) const {
    const cv::Rect box = GetRect();
    if (image_.empty() || frame.empty() || box.width <= 0 || box.height <= 0)
        return;
    cv::Mat stretched;
    // INTER_AREA is used when either side shrinks, and INTER_LINEAR only when both sides grow or
    // stay the same.
    const bool shrinking = box.width < image_.cols || box.height < image_.rows;
    cv::resize(image_, stretched, box.size(), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    if (!turning_) {
        PasteClipped(frame, stretched, box.tl());
        return;
    }
    const cv::Mat canvas =
        TurnOnSquareCanvas(stretched, EffectiveAngle(), cv::Scalar(255, 255, 255));
    // Integer halves are used. A box 100 x 60 at (10, 20) has its centre at (60, 50), and the
    // turned canvas is pasted with its own centre there.
    const cv::Point centre(box.x + box.width / 2, box.y + box.height / 2);
    PasteClipped(frame, canvas, centre - cv::Point(canvas.cols / 2, canvas.rows / 2));
}

}  // namespace lumigrab
