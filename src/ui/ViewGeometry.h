// Where the live frame lies in the display widget: the scale (display pixels per frame pixel),
// the fit scale at which the whole frame fits, the zoom ladder, and which part of the scaled
// frame is visible where. Positions of the scaled frame are "display coordinates relative to
// the frame", the space the overlay objects take their mouse input in.
//
// Thread rule: not thread-safe; the display widget guards it with its own lock.
#pragma once

#include <opencv2/core.hpp>

namespace lumigrab {

class ViewGeometry {
public:
    static constexpr double kLadder[] = {0.125, 0.25, 0.5, 1, 2, 3, 4, 5, 6, 7, 8};

    // A frame of another size starts again at the fit scale, centred; true when it did.
    bool SetFrameSize(cv::Size frame);
    // A new client size: the fit scale is recomputed (the scale follows it in fit mode) and
    // the frame point at the view's centre stays there.
    void SetViewSize(cv::Size view);
    // The frame turned clockwise by delta (90, 180, 270): the visible frame point stays in view.
    void Turn(int delta);

    // One step up or down the ladder, keeping frameAnchor under viewAnchor (when that frame
    // point lies on the frame; else the frame centre under the view centre).
    void ZoomIn(cv::Point2d viewAnchor);
    void ZoomOut(cv::Point2d viewAnchor);
    // Scale = fit scale, fit mode on, frame centred.
    void ResetToFit();
    // Shifts the visible part by a mouse movement; nothing in fit mode.
    void Pan(cv::Point delta);

    bool HasFrame() const { return frame_.area() > 0; }
    cv::Size FrameSize() const { return frame_; }
    double Scale() const { return scale_; }
    double FitScale() const { return fitScale_; }
    bool IsFitMode() const { return fitMode_; }
    // Where the scaled frame lies in the client area.
    cv::Rect FrameRect() const { return frameRect_; }
    // The visible part of the scaled frame (same size as FrameRect()).
    cv::Rect SourceRect() const { return sourceRect_; }
    // Client point -> display coordinates relative to the frame (for the overlays).
    cv::Point ToOverlay(cv::Point client) const;
    // The frame point shown at a client point (may lie outside the frame).
    cv::Point2d FramePointAt(cv::Point2d client) const;

private:
    double ComputeFitScale() const;
    void EnsureScale();
    // Places the scaled frame so the frame point lies under the view point where the frame is
    // larger than the view; centres it where it fits.
    void Layout(cv::Point2d framePoint, cv::Point2d viewPoint);
    void LayoutCentred();
    // The frame point under the view's centre.
    cv::Point2d VisibleCentre() const;
    void ZoomTo(double scale, cv::Point2d viewAnchor);

    cv::Size frame_;
    cv::Size view_;
    double scale_ = -1;
    double fitScale_ = 1.0;
    bool fitMode_ = false;
    cv::Rect frameRect_;
    cv::Rect sourceRect_;
};

}  // namespace lumigrab
