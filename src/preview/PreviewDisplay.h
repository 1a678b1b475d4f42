// What the preview needs from the widget that shows it. The preview itself is toolkit-free:
// it decodes, turns, crops and outlines frames and keeps the overlay objects; the display only
// draws what it is given and forwards mouse input to the overlays (CShowVideoPro::Overlays()).
//
// Thread rule: ShowFrame() is called on the preview's rendering thread and must not block on
// the display's own thread (queue the frame and repaint later); the other operations come from
// whichever thread called the matching preview operation, usually the user-interface thread.
#pragma once

#include <opencv2/core.hpp>

namespace lumigrab {

class IPreviewDisplay {
public:
    virtual ~IPreviewDisplay() = default;

    // A new frame to show, outlines already drawn (CV_8UC3). The preview never writes it again
    // while the display holds it, so the display may keep it without copying; its buffer is
    // reused once the display's last reference is gone.
    virtual void ShowFrame(const cv::Mat& frame) = 0;
    // An overlay object or the picture-in-picture image changed: repaint.
    virtual void OverlaysChanged() = 0;
    // The preview turned clockwise by delta (90, 180 or 270): turn the view, the overlays have
    // been turned already.
    virtual void Rotated(int delta) = 0;
    virtual void SetVisible(bool visible) = 0;
    // New place in the parent, in parent coordinates.
    virtual void MoveTo(const cv::Rect& rect) = 0;
    // One step up (true) or down (false) the zoom ladder.
    virtual void Zoom(bool in) = 0;
    // Forbidding mouse interaction also resets the zoom to fit.
    virtual void AllowMouseInteraction(bool allow) = 0;
    // A matrix for the display itself: value 0 shows it as the frame, any other value gives it
    // to the picture-in-picture view with width = low 16 bits and height = high 16 bits.
    virtual void ShowMatrix(const cv::Mat& matrix, int value) = 0;
};

}  // namespace lumigrab
