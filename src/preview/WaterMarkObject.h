// The watermark box: where the watermark text will be stamped. Its size is the rendered text
// (grown by 20 pixels each way for the corner placements 0, 2 and 3), centred on the target
// rectangle of the description and turned by its angle; the outline is the four turned corners.
// It can be moved, not resized.
//
// Thread rule: as CDrawObject.
#pragma once

#include "preview/TrackRectangle.h"
#include "preview/WatermarkDescription.h"

#include <array>

namespace lumigrab {

class CWaterMarkObject : public CTrackRectangle {
public:
    CWaterMarkObject();

    // Renders and measures the text and places the box. False (nothing changed) when the
    // description has nothing to draw or invalid values.
    bool Configure(const WatermarkDescription& description);
    // The description with the target rectangle moved to where the box is now.
    WatermarkDescription Description() const;

    void Drag(cv::Point point, double scale) override;
    int HandleAt(cv::Point point, double scale) const override;

    // Four corners in frame coordinates, clockwise from the top-left one before turning.
    std::array<cv::Point2f, 4> Corners() const;
    // The rendered text over the key grey (see imaging/Watermark.h).
    const cv::Mat& TextBitmap() const { return text_; }

    // Stamps the text into a full-size frame at the box, with the description's colour and
    // transparency; parts outside the frame are cut off.
    void BurnIn(cv::Mat& frame) const;

protected:
    OverlayCursor CursorFor(int handle) const override;
    void OutlineTurned() override {}

private:
    void PlaceCorners(cv::Point2f centre);
    cv::Point2f Centre() const;
    // The corners in display coordinates.
    std::array<cv::Point2f, 4> DisplayCorners(double scale) const;

    WatermarkDescription description_;
    cv::Mat text_;
    cv::Size boxSize_;
};

}  // namespace lumigrab
