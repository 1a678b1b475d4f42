// The resizable rectangle overlay: the custom crop box, and the base of the picture-in-picture
// and watermark boxes. Its outline is two points, top-left and bottom-right, in frame
// coordinates. Eight handles sit on the rectangle in display coordinates, numbered clockwise
// from the top-left corner: 0 top-left, 1 top-middle, 2 top-right, 3 right-middle,
// 4 bottom-right, 5 bottom-middle, 6 bottom-left, 7 left-middle.
//
// Thread rule: as CDrawObject.
#pragma once

#include "preview/DrawObject.h"

#include <array>

namespace lumigrab {

class CTrackRectangle : public CDrawObject {
public:
    static constexpr int kNoHandle = -2;
    static constexpr int kMoveHandle = -1;
    // Smallest side, in frame pixels, a resize may go below only by growing.
    static constexpr float kMinimumSide = 10;

    // A crop box: line width 3, not yet defined (the user draws it with the mouse).
    CTrackRectangle() : CTrackRectangle(3, false) {}

    bool Press(cv::Point point, double scale) override;
    void Drag(cv::Point point, double scale) override;
    void Release(cv::Point point, double scale) override;
    bool IsOver(cv::Point point, double scale) override;

    // Places the rectangle (frame coordinates) and marks it defined.
    void SetRect(const cv::Rect& rect, bool keepAspect);
    bool IsDefined() const { return defined_; }
    bool KeepsAspect() const { return keepAspect_; }
    // The frame the box is kept inside while it is being drawn.
    void SetFrameSize(cv::Size frame) { frame_ = frame; }

    // Handle points in display coordinates (right and bottom taken one pixel inside).
    std::array<cv::Point, 8> HandlePoints(double scale) const;
    // 0..7 for a handle within the 21 x 21 square around it, kMoveHandle inside the
    // rectangle, kNoHandle elsewhere.
    virtual int HandleAt(cv::Point point, double scale) const;
    int ActiveHandle() const { return activeHandle_; }

    // Moves the edges the handle holds by delta (frame units). A side that would end below
    // kMinimumSide only changes when it does not get smaller.
    void ResizeOrMove(int handle, cv::Point2f delta);
    // The same keeping height / width: corner and edge handles move the adjacent edge too.
    void ResizeOrMoveKeepingAspect(int handle, cv::Point2f delta);

    // The display area a change of the box repaints: the box grown by max(line width x s, 5)
    // plus one.
    cv::Rect InvalidationRect(double scale) const;

protected:
    CTrackRectangle(int lineWidth, bool defined);

    // The top-left and bottom-right corners (the outline when it has two points).
    cv::Point2f TopLeft() const;
    cv::Point2f BottomRight() const;
    void SetCorners(cv::Point2f topLeft, cv::Point2f bottomRight);
    virtual OverlayCursor CursorFor(int handle) const;
    void OutlineTurned() override;

    bool keepAspect_ = false;
    bool defined_;
    bool pressed_ = false;
    cv::Point lastPoint_;
    int activeHandle_ = kNoHandle;
    cv::Size frame_;

private:
    void FinishDrawing(cv::Point point, double scale);
    // Applies the new corners, refusing per axis a side that would shrink below the minimum.
    void ApplyResize(cv::Point2f topLeft, cv::Point2f bottomRight);
};

}  // namespace lumigrab
