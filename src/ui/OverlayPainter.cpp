/*
 * Draws the overlay objects, mapping each one's frame coordinates to display coordinates with
 * DisplayFromFrame at the given scale. PaintOverlays paints the picture-in-picture box, then the
 * watermark, then the crop box, so the crop box lies on top. Colours come from the objects'
 * 0x00BBGGRR values, and selected objects also get outlines and corner handles.
 */
#include "ui/OverlayPainter.h"

#include "imaging/Watermark.h"
#include "ui/MatImage.h"

#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace lumigrab {

namespace {

constexpr int kHandleSide = 11;
constexpr int kCropPen = 3;
constexpr int kTurnedOutlinePen = 3;

// The rectangle of a two-point outline in display coordinates; empty without one.
QRect DisplayRect(const CDrawObject& object, double scale) {
    const auto& outline = object.Outline();
    // Only the first two outline points are used; they may be any two opposite corners.
    if (outline.size() < 2)
        return {};
    const cv::Point2f a = outline[0], b = outline[1];
    const cv::Point tl = DisplayFromFrame({std::min(a.x, b.x), std::min(a.y, b.y)}, scale);
    const cv::Point br = DisplayFromFrame({std::max(a.x, b.x), std::max(a.y, b.y)}, scale);
    // QRect's bottom-right is inclusive, hence the minus one. For example, display corners (10,20)
    // and (110,70) give a 100 by 50 rectangle.
    return QRect(QPoint(tl.x, tl.y), QPoint(br.x - 1, br.y - 1));
}

void PaintHandles(QPainter& painter, const CTrackRectangle& box, double scale, QColor colour) {
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::white);
    for (const cv::Point& p : box.HandlePoints(scale)) {
        // Each handle is an 11-pixel square centred on its point. The outline adds one pixel to
        // the drawn width, hence the side minus one.
        painter.drawRect(p.x - kHandleSide / 2, p.y - kHandleSide / 2, kHandleSide - 1,
                         kHandleSide - 1);
    }
    painter.setBrush(Qt::NoBrush);
}

// The watermark text with the key grey made transparent and the text's own pixels at the
// watermark's opacity.
QImage TransparentText(const cv::Mat& text, int transparency) {
    QImage image(text.cols, text.rows, QImage::Format_ARGB32);
    // The opacity comes from the transparency percentage. For example, 40 gives 255*60/100 = 153,
    // and values outside 0..100 are clamped.
    const int alpha = std::clamp(255 * (100 - transparency) / 100, 0, 255);
    for (int y = 0; y < text.rows; ++y) {
        const auto* in = text.ptr<cv::Vec3b>(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < text.cols; ++x) {
            // Pixels equal to the key grey become fully transparent. The others swap BGR to RGB at
            // the common opacity.
            out[x] = in[x] == kWatermarkKeyGrey ? qRgba(0, 0, 0, 0)
                                                : qRgba(in[x][2], in[x][1], in[x][0], alpha);
        }
    }
    return image;
}

}  // namespace

QColor OverlayColour(uint32_t colourRef) {
    // The low byte is red, the next green, the third blue. For example, 0x0000FF00 is pure green.
    return QColor(colourRef & 0xFF, (colourRef >> 8) & 0xFF, (colourRef >> 16) & 0xFF);
}

void PaintOverlays(QPainter& painter, const OverlaySnapshot& overlays, double scale) {
    if (overlays.picture)
        PaintPictureBox(painter, *overlays.picture, scale);
    if (overlays.watermark)
        PaintWatermarkBox(painter, *overlays.watermark, scale);
    if (overlays.cropBox)
        PaintCropBox(painter, *overlays.cropBox, scale);
}

void PaintCropBox(QPainter& painter, const CTrackRectangle& box, double scale) {
    const QRect rect = DisplayRect(box, scale);
    if (rect.isNull())
        return;
    const QColor colour = OverlayColour(box.Colour());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, kCropPen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The 3-pixel pen is drawn on a rectangle enlarged by one pixel on each side of the box.
    painter.drawRect(rect.adjusted(-1, -1, 1, 1));
    // Handles show only for a box that is both selected and defined.
    if (box.IsSelected() && box.IsDefined())
        PaintHandles(painter, box, scale, colour);
}

void PaintPictureBox(QPainter& painter, const CSubImageBox& box, double scale) {
    const QRect rect = DisplayRect(box, scale);
    if (rect.isNull())
        return;
    const QImage image = ImageOfBgr(box.Image());
    if (!image.isNull()) {
        painter.save();
        // Smoothing applies only when the frame is not enlarged; zoomed in, the picture keeps
        // sharp pixels.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, scale <= 1);
        painter.drawImage(rect, image);
        painter.restore();
    }
    const QColor colour = OverlayColour(box.Colour());
    painter.setBrush(Qt::NoBrush);
    if (box.IsSelected()) {
        painter.setPen(QPen(colour, 1));
        painter.drawRect(rect);
    }
    if (box.IsTurning()) {
        painter.save();
        const QPointF centre = QRectF(rect).center();
        painter.translate(centre);
        // The angle is converted from radians to degrees for QPainter, and the outline turns about
        // the box's centre.
        painter.rotate(box.EffectiveAngle() * 180.0 / M_PI);
        painter.setPen(QPen(QColor(0, 255, 0), kTurnedOutlinePen));
        painter.drawRect(
            QRectF(-rect.width() / 2.0, -rect.height() / 2.0, rect.width(), rect.height()));
        painter.restore();
    }
}

void PaintWatermarkBox(QPainter& painter, const CWaterMarkObject& box, double scale) {
    const cv::Mat& text = box.TextBitmap();
    const auto corners = box.Corners();
    QPolygonF quad;
    for (const cv::Point2f& c : corners) {
        const cv::Point p = DisplayFromFrame(c, scale);
        quad << QPointF(p.x, p.y);
    }
    // The box in its own upright frame units, mapped onto its turned corners; the text sits in
    // its middle (the corner placements add a margin around it).
    const double boxWidth = cv::norm(corners[1] - corners[0]);
    const double boxHeight = cv::norm(corners[3] - corners[0]);
    QTransform toBox;
    // With no text, a degenerate box, or no mapping from quadToQuad, no text is drawn; the
    // selection outline still is.
    if (!text.empty() && boxWidth > 0 && boxHeight > 0 &&
        QTransform::quadToQuad(QPolygonF({QPointF(0, 0), QPointF(boxWidth, 0),
                                          QPointF(boxWidth, boxHeight), QPointF(0, boxHeight)}),
                               quad, toBox)) {
        painter.save();
        // Combined with the painter's existing translation, so the box lands in the client
        // relative to the visible part.
        painter.setTransform(toBox, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF((boxWidth - text.cols) / 2.0, (boxHeight - text.rows) / 2.0,
                                 text.cols, text.rows),
                          TransparentText(text, box.Description().transparency));
        painter.restore();
    }
    if (box.IsSelected()) {
        const QColor colour = OverlayColour(box.Colour());
        painter.setPen(QPen(colour, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(quad);
        painter.setBrush(Qt::white);
        // Handles sit on the four turned corners, sized as the crop box's.
        for (const QPointF& p : quad) {
            painter.drawRect(QRectF(p.x() - kHandleSide / 2, p.y() - kHandleSide / 2,
                                    kHandleSide - 1, kHandleSide - 1));
        }
        painter.setBrush(Qt::NoBrush);
    }
}

}  // namespace lumigrab
