// The picture-in-picture box: where the portrait camera's frame appears inside the document
// frame. It can only be moved, not resized. While document outlines are detected it shows
// the frame turned like the document (the turning angle).
//
// Thread rule: as CDrawObject.
#pragma once

#include "preview/TrackRectangle.h"

namespace lumigrab {

class CSubImageBox : public CTrackRectangle {
public:
    // Line width 5, defined, turning off.
    CSubImageBox();

    int HandleAt(cv::Point point, double scale) const override;

    // The latest portrait frame (CV_8UC3), kept by reference: the caller never writes it again. The
    // first frame also places a box that has no rectangle yet at (0, 0)-(width, height).
    void SetImage(const cv::Mat& bgr);
    const cv::Mat& Image() const { return image_; }

    // angle in radians, as detection reports it.
    void SetTurning(bool on, double angle);
    bool IsTurning() const { return turning_; }
    // The angle used for drawing: an angle of magnitude pi/4 or more is brought back by pi/2
    // towards zero, so a page seen almost upright turns the picture only slightly.
    double EffectiveAngle() const;

    // Draws the image into a full-size frame: stretched into the box, or, while turning,
    // turned by the effective angle on a white square as large as its diagonal, centred on
    // the box. Parts outside the frame are cut off.
    void BurnIn(cv::Mat& frame) const;

protected:
    OverlayCursor CursorFor(int handle) const override;

private:
    cv::Mat image_;
    bool turning_ = false;
    double angle_ = 0;
};

}  // namespace lumigrab
