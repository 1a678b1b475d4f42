// Draws the preview's overlay objects with QPainter, in display coordinates relative to the
// frame (the painter is already moved to where the visible part of the scaled frame lies).
//
// Thread rule: reentrant; the objects drawn are copies taken under the preview's lock.
#pragma once

#include "preview/SubImageBox.h"
#include "preview/TrackRectangle.h"
#include "preview/WaterMarkObject.h"

#include <QColor>
#include <QPainter>

#include <optional>

namespace lumigrab {

// The objects of one paint, copied from the preview so the painting runs without its lock.
struct OverlaySnapshot {
    std::optional<CSubImageBox> picture;
    std::optional<CWaterMarkObject> watermark;
    std::optional<CTrackRectangle> cropBox;
};

// An overlay colour value 0x00BBGGRR.
QColor OverlayColour(uint32_t colourRef);

// In the order the display draws them: picture-in-picture box, watermark box, crop box.
void PaintOverlays(QPainter& painter, const OverlaySnapshot& overlays, double scale);

void PaintPictureBox(QPainter& painter, const CSubImageBox& box, double scale);
void PaintWatermarkBox(QPainter& painter, const CWaterMarkObject& box, double scale);
void PaintCropBox(QPainter& painter, const CTrackRectangle& box, double scale);

}  // namespace lumigrab
