// The overlay objects the preview carries over the live frame: the custom crop box, the
// picture-in-picture box and the watermark box. They live in frame coordinates, so they stay on
// the same part of the document while the view zooms or pans; mouse input arrives in display
// coordinates relative to the visible frame together with the scale s (display pixels per frame
// pixel).
//
// Thread rule: not thread-safe; the preview guards its overlays with its own lock
// (CShowVideoPro::Overlays()).
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace lumigrab {

// The cursor an overlay wants under the mouse.
enum class OverlayCursor { Arrow, Cross, SizeNWSE, SizeNS, SizeNESW, SizeWE, SizeAll };

// Frame point under a display point: x / s when s >= 1; below 1 the integer part of 0.5 / s is
// added, so a display pixel maps near the centre of the frame pixels it covers.
cv::Point2f FrameFromDisplay(cv::Point display, double scale);
// Display point of a frame point: x * s rounded half away from zero.
cv::Point DisplayFromFrame(cv::Point2f frame, double scale);

class CDrawObject {
public:
    virtual ~CDrawObject() = default;

    // Mouse input (display coordinates, scale). Press is true when the object takes it.
    virtual bool Press(cv::Point point, double scale) = 0;
    virtual void Drag(cv::Point point, double scale) = 0;
    virtual void Release(cv::Point point, double scale) = 0;
    // True when the point is over the object or one of its handles; remembers the cursor.
    virtual bool IsOver(cv::Point point, double scale) = 0;

    // Returns the previous selection.
    bool Select(bool selected);
    bool IsSelected() const { return selected_; }

    // Turning with the frame (frame size before the turn): every outline point (x, y) becomes
    // (H - 1 - y, x) for +90, (y, W - 1 - x) for +270 and (W - 1 - x, H - 1 - y) for +180.
    virtual void TurnBy90(cv::Size frame);
    virtual void TurnBy270(cv::Size frame);
    virtual void TurnBy180(cv::Size frame);

    // Bounding rectangle of the outline in frame coordinates.
    virtual cv::Rect GetRect() const;

    int LineWidth() const { return lineWidth_; }
    // A platform colour value 0x00BBGGRR; blue for all overlays.
    uint32_t Colour() const { return colour_; }
    int Style() const { return style_; }
    const std::vector<cv::Point2f>& Outline() const { return outline_; }
    OverlayCursor Cursor() const { return cursor_; }

protected:
    explicit CDrawObject(int lineWidth) : lineWidth_(lineWidth) {}
    CDrawObject(const CDrawObject&) = default;
    CDrawObject& operator=(const CDrawObject&) = default;

    // Called after the outline points were turned.
    virtual void OutlineTurned() {}

    bool selected_ = false;
    int lineWidth_;
    uint32_t colour_ = 0xFF0000;
    int style_ = 50;
    std::vector<cv::Point2f> outline_;
    OverlayCursor cursor_ = OverlayCursor::Arrow;

private:
    template <typename Map>
    void TurnPoints(Map map);
};

}  // namespace lumigrab
