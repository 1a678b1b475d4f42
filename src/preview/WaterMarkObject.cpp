/*
 * Keeps a movable watermark box. Configure checks a description, renders its text and places four
 * turned corners around the target's centre. Drag shifts all the corners together, and HandleAt
 * reports only move or nothing, so the box is never resized. Centre is the mean of the corners;
 * Description writes it back into the target and BurnIn stamps the turned text there, so both
 * follow every drag. BurnIn does nothing until a Configure has succeeded, since an empty text
 * bitmap makes it return at once.
 */
#include "preview/WaterMarkObject.h"

#include "imaging/Watermark.h"
#include "preview/OverlayDrawing.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdlib>

namespace lumigrab {

namespace {

constexpr int kCornerPlacementGrowth = 20;
constexpr int kHandleReach = 10;

// Positions 0, 2 and 3 grow the box; 1 and 4 keep the text's own size.
bool GrowsForPlacement(int position) {
    return position == 0 || position == 2 || position == 3;
}

}  // namespace

// Defined from the start, unlike the crop box, which the user draws.
CWaterMarkObject::CWaterMarkObject() : CTrackRectangle(3, true) {}

bool CWaterMarkObject::Configure(const WatermarkDescription& description) {
    // Every check and the rendering come before any member changes, so a false return leaves the
    // previous box as it was.
    if (description.position < 0 || description.position > 4 || description.transparency < 0 ||
        description.transparency > 100 || description.size <= 0) {
        return false;
    }
    cv::Mat text = RenderWatermarkText(description.text, description.size,
                                       ColourFromColorRef(description.colorRef));
    if (text.empty())
        return false;
    text_ = std::move(text);
    description_ = description;
    boxSize_ = text_.size();
    // Example: text 120 x 30 at position 0 gives a 140 x 50 box; at position 4 it stays 120 x 30.
    if (GrowsForPlacement(description.position)) {
        boxSize_ += cv::Size(kCornerPlacementGrowth, kCornerPlacementGrowth);
    }
    const cv::Rect& target = description.target;
    PlaceCorners(cv::Point2f(target.x + target.width / 2.0f, target.y + target.height / 2.0f));
    return true;
}

void CWaterMarkObject::PlaceCorners(cv::Point2f centre) {
    const float halfWidth = boxSize_.width / 2.0f, halfHeight = boxSize_.height / 2.0f;
    const double angle = description_.angle * CV_PI / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    // Each half-size offset is rotated about the centre, and with y pointing down a positive angle
    // turns clockwise on screen. Example: a 100 x 40 box at (200, 100) turned by 90 degrees puts
    // the first corner at (220, 50).
    const cv::Point2f offsets[4] = {{-halfWidth, -halfHeight},
                                    {halfWidth, -halfHeight},
                                    {halfWidth, halfHeight},
                                    {-halfWidth, halfHeight}};
    outline_.clear();
    for (const cv::Point2f& d : offsets) {
        outline_.emplace_back(static_cast<float>(centre.x + d.x * c - d.y * s),
                              static_cast<float>(centre.y + d.x * s + d.y * c));
    }
}

std::array<cv::Point2f, 4> CWaterMarkObject::Corners() const {
    // Entries with no outline point behind them stay at (0, 0).
    std::array<cv::Point2f, 4> corners{};
    for (size_t i = 0; i < corners.size() && i < outline_.size(); ++i)
        corners[i] = outline_[i];
    return corners;
}

cv::Point2f CWaterMarkObject::Centre() const {
    cv::Point2f sum;
    for (const cv::Point2f& p : outline_)
        sum += p;
    // An empty outline gives (0, 0) instead of dividing by zero.
    return outline_.empty() ? sum : sum / static_cast<float>(outline_.size());
}

WatermarkDescription CWaterMarkObject::Description() const {
    WatermarkDescription description = description_;
    const cv::Point2f centre = Centre();
    // Puts the target's centre on the box's: centre x 200 with target width 60 gives x 170.
    description.target.x = static_cast<int>(std::lround(centre.x - description.target.width / 2.0));
    description.target.y =
        static_cast<int>(std::lround(centre.y - description.target.height / 2.0));
    return description;
}

std::array<cv::Point2f, 4> CWaterMarkObject::DisplayCorners(double scale) const {
    std::array<cv::Point2f, 4> corners = Corners();
    for (cv::Point2f& p : corners)
        p = DisplayFromFrame(p, scale);
    return corners;
}

int CWaterMarkObject::HandleAt(cv::Point point, double scale) const {
    if (outline_.size() != 4)
        return kNoHandle;
    const std::array<cv::Point2f, 4> corners = DisplayCorners(scale);
    // A point within 10 display pixels of a corner either way counts as the move handle, so a
    // press just outside a turned corner still grabs the box.
    for (const cv::Point2f& corner : corners) {
        if (std::abs(point.x - corner.x) <= kHandleReach &&
            std::abs(point.y - corner.y) <= kHandleReach) {
            return kMoveHandle;
        }
    }
    const std::vector<cv::Point2f> polygon(corners.begin(), corners.end());
    // Without distance measuring, pointPolygonTest returns 0 on an edge, so the outline itself
    // also grabs.
    return cv::pointPolygonTest(polygon, point, false) >= 0 ? kMoveHandle : kNoHandle;
}

OverlayCursor CWaterMarkObject::CursorFor(int handle) const {
    return handle == kMoveHandle ? OverlayCursor::SizeAll : OverlayCursor::Arrow;
}

void CWaterMarkObject::Drag(cv::Point point, double scale) {
    // The box is as large as its text: dragging only ever moves it, corners included.
    if (!pressed_ || activeHandle_ == kNoHandle)
        return;
    // Display movement divided by scale gives frame units: 10 pixels at scale 0.5 move the box 20
    // frame pixels. lastPoint_ then advances, so the next drag adds only the new movement.
    const cv::Point2f delta((point.x - lastPoint_.x) / scale, (point.y - lastPoint_.y) / scale);
    lastPoint_ = point;
    for (cv::Point2f& p : outline_)
        p += delta;
}

void CWaterMarkObject::BurnIn(cv::Mat& frame) const {
    if (text_.empty() || frame.empty() || frame.type() != CV_8UC3)
        return;
    const cv::Scalar keyGrey(kWatermarkKeyGrey[0], kWatermarkKeyGrey[1], kWatermarkKeyGrey[2]);
    // A turned text is drawn onto a square canvas with the key grey filling the rest; at angle 0
    // the rendered bitmap is used as it is.
    const cv::Mat text =
        description_.angle == 0
            ? text_
            : TurnOnSquareCanvas(text_, description_.angle * CV_PI / 180.0, keyGrey);
    const cv::Point2f centre = Centre();
    // The stamp's top-left is the box centre less half the bitmap, which may be turned, so the
    // text is centred where the box is shown.
    const cv::Point origin(static_cast<int>(std::lround(centre.x - text.cols / 2.0)),
                           static_cast<int>(std::lround(centre.y - text.rows / 2.0)));
    BlendWatermark(frame, text, origin, description_.transparency);
}

}  // namespace lumigrab
