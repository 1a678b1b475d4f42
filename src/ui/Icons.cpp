/*
 * Draws the program's icons as strokes on a 24-unit square grid and wraps them in a QIcon engine
 * that repaints them at any requested size and pixel density. PaintIcon maps the grid onto the
 * largest square centred in the target rect. It then switches on IconKind to small shape helpers,
 * which all work in grid units. PaintedIconEngine keeps only the kind and the ink colour, so each
 * pixmap request paints afresh into a transparent pixmap. The Disabled mode swaps the ink for a
 * fixed grey.
 */
#include "ui/Icons.h"

#include <QIconEngine>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace lumigrab {

namespace {

// Side of the design square that every coordinate below refers to; PaintIcon scales it onto the
// shorter side of the target, so a 48-pixel square draws everything at factor 2.
constexpr double kGrid = 24.0;

QPen Stroke(const QColor& ink, double width = 2.0) {
    // Round caps and joins soften line ends at small sizes; the width is in grid units and scales
    // with the painter, so the default 2 becomes 4 pixels at factor 2.
    return QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// An arrow head at `tip` pointing along `angle` degrees (0 = right, clockwise on screen).
void ArrowHead(QPainter& p, QPointF tip, double angle, const QColor& ink) {
    // The triangle reaches back 4.5 units against the direction and 3.2 units to each side. For
    // angle 0, back is (-4.5, 0) and side is (0, 3.2), giving a head pointing right; for 180 the
    // signs flip and it points left.
    const double r = angle * M_PI / 180.0;
    const QPointF back(-std::cos(r) * 4.5, -std::sin(r) * 4.5);
    const QPointF side(-std::sin(r) * 3.2, std::cos(r) * 3.2);
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip + back + side);
    head.lineTo(tip + back - side);
    head.closeSubpath();
    // fillPath uses ink directly, so the head is solid whatever pen and brush the painter
    // currently holds.
    p.fillPath(head, ink);
}

// A circular arrow around the centre, from startAngle sweeping sweep degrees (Qt angles:
// counter-clockwise positive), with the head at the end.
void CircularArrow(QPainter& p, double startAngle, double sweep, const QColor& ink) {
    // A circle of radius 7 centred on (12, 12); the tip computation below relies on these two
    // numbers.
    const QRectF circle(5, 5, 14, 14);
    p.setPen(Stroke(ink));
    // Qt arc angles are in sixteenths of a degree, hence the factor 16.
    p.drawArc(circle, static_cast<int>(startAngle * 16), static_cast<int>(sweep * 16));
    const double end = (startAngle + sweep) * M_PI / 180.0;
    // The y term is subtracted because Qt angles run counter-clockwise while screen y grows
    // downward; RotateLeft ends at 210 degrees, giving a tip near (5.94, 15.5).
    const QPointF tip(12 + 7 * std::cos(end), 12 - 7 * std::sin(end));
    // The tangent direction on screen: counter-clockwise sweeps go "up" the circle.
    const double tangent = -(startAngle + sweep) + (sweep > 0 ? -90 : 90);
    // For RotateLeft the tangent is -210 - 90 = -300, the same as 60 degrees clockwise, so the
    // head points down-right, along a counter-clockwise turn at the lower left of the circle.
    ArrowHead(p, tip, tangent, ink);
}

void CameraBody(QPainter& p, const QColor& ink) {
    p.setPen(Stroke(ink));
    p.drawRoundedRect(QRectF(3, 7, 18, 13), 2.5, 2.5);
    p.drawLine(QPointF(8.5, 7), QPointF(10, 4.5));
    p.drawLine(QPointF(10, 4.5), QPointF(14, 4.5));
    p.drawLine(QPointF(14, 4.5), QPointF(15.5, 7));
    p.drawEllipse(QPointF(12, 13.5), 3.8, 3.8);
}

// Page outline with the top-right corner cut from (14.5, 3) to (19, 7.5); the two extra lines draw
// the fold.
void Page(QPainter& p, const QColor& ink) {
    p.setPen(Stroke(ink, 1.8));
    QPainterPath page;
    page.moveTo(6, 3);
    page.lineTo(14.5, 3);
    page.lineTo(19, 7.5);
    page.lineTo(19, 21);
    page.lineTo(6, 21);
    page.closeSubpath();
    p.drawPath(page);
    p.drawLine(QPointF(14.5, 3), QPointF(14.5, 7.5));
    p.drawLine(QPointF(14.5, 7.5), QPointF(19, 7.5));
}

// Starts from the painter's current font, so the family follows the widget. The pixel size is
// truncated, so 6.5 becomes 6. setPen(ink) replaces the stroke pen before the text is drawn.
void Letters(QPainter& p, const QRectF& box, const QString& text, double size, const QColor& ink) {
    QFont font = p.font();
    font.setPixelSize(static_cast<int>(size));
    font.setBold(true);
    font.setStretch(QFont::Condensed);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, text);
}

class PaintedIconEngine : public QIconEngine {
public:
    PaintedIconEngine(IconKind kind, QColor ink) : kind_(kind), ink_(ink) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // Only Disabled changes the look; Active, Selected and both states draw like Normal.
        const QColor ink = mode == QIcon::Disabled ? QColor(0xa0, 0xa6, 0xae) : ink_;
        PaintIcon(*painter, kind_, rect, ink);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // The pixmap has size × scale device pixels but is painted in logical coordinates. With
        // the ratio set, a 24 x 24 request at scale 2 yields 48 x 48 pixels covered by the 24-unit
        // rect. The transparent fill gives the icon a clear background.
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }
    // The engine holds only the kind and the colour, so a clone is a fresh engine with the same
    // two values.
    QIconEngine* clone() const override { return new PaintedIconEngine(kind_, ink_); }

private:
    IconKind kind_;
    QColor ink_;
};

}  // namespace

// save and restore bracket every transform, hint, pen, brush and font change made here, so the
// caller's painter comes back unchanged.
void PaintIcon(QPainter& painter, IconKind kind, const QRectF& rect, const QColor& ink) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // For a 48 x 32 rect, side is 32: the origin moves to the centre minus 16 and the scale is
    // 32/24, so the icon fills a centred 32 x 32 square.
    const double side = std::min(rect.width(), rect.height());
    painter.translate(rect.center() - QPointF(side / 2, side / 2));
    painter.scale(side / kGrid, side / kGrid);
    QPainter& p = painter;
    // Shapes start hollow; the cases that fill set their own brush.
    p.setBrush(Qt::NoBrush);
    switch (kind) {
        case IconKind::RotateLeft:
            // The arc sweeps 270 degrees counter-clockwise from -60 and ends at 210, with the head
            // at the lower left.
            CircularArrow(p, -60, 270, ink);
            break;
        case IconKind::RotateRight:
            // The mirror image: from 240 the arc sweeps 270 degrees clockwise and ends at -30,
            // near (18.06, 15.5). The tangent is 30 + 90 = 120, so the head points down-left.
            CircularArrow(p, 240, -270, ink);
            break;
        case IconKind::Rotate180:
            // Two half circles, each ending in its own head: one at 180 degrees and one at 360.
            CircularArrow(p, 0, 180, ink);
            CircularArrow(p, 180, 180, ink);
            break;
        case IconKind::SwitchCamera:
            // Two arrows passing each other: from one camera to the next.
            p.setPen(Stroke(ink));
            // The shaft stops at 17, and the head tipped at 21 reaches back to 16.5, so shaft and
            // head overlap without a gap.
            p.drawLine(QPointF(4, 8), QPointF(17, 8));
            ArrowHead(p, QPointF(21, 8), 0, ink);
            p.drawLine(QPointF(7, 16), QPointF(20, 16));
            ArrowHead(p, QPointF(3, 16), 180, ink);
            break;
        case IconKind::Focus:
            p.setPen(Stroke(ink));
            for (QPointF corner :
                 {QPointF(4, 4), QPointF(20, 4), QPointF(20, 20), QPointF(4, 20)}) {
                // Each corner brackets inward: corners left of the centre step +4 in x, right ones
                // -4. For example, (20, 4) gets lines to (16, 4) and (20, 8).
                const double dx = corner.x() < 12 ? 4 : -4, dy = corner.y() < 12 ? 4 : -4;
                p.drawLine(corner, corner + QPointF(dx, 0));
                p.drawLine(corner, corner + QPointF(0, dy));
            }
            p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
            break;
        case IconKind::Capture:
            CameraBody(p, ink);
            // The filled dot sits inside the lens ring of CameraBody; the pen is still the ink
            // stroke, so the outline makes the dot look larger than radius 1.4.
            p.setBrush(ink);
            p.drawEllipse(QPointF(12, 13.5), 1.4, 1.4);
            break;
        case IconKind::CapturePdf:
            Page(p, ink);
            // Size 6.5 becomes a 6-unit font inside the page, below the fold.
            Letters(p, QRectF(4, 10, 17, 10), "PDF", 6.5, ink);
            break;
        case IconKind::Copy:
            p.setPen(Stroke(ink));
            p.drawRect(QRectF(7, 3, 10, 6));
            p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
            p.drawRect(QRectF(7, 14, 10, 7));
            break;
        case IconKind::TextRecognition:
            p.setPen(Stroke(ink));
            for (QPointF corner :
                 {QPointF(3, 3), QPointF(21, 3), QPointF(21, 21), QPointF(3, 21)}) {
                // Same inward brackets as Focus, pushed out to the corners at 3 and 21.
                const double dx = corner.x() < 12 ? 4 : -4, dy = corner.y() < 12 ? 4 : -4;
                p.drawLine(corner, corner + QPointF(dx, 0));
                p.drawLine(corner, corner + QPointF(0, dy));
            }
            Letters(p, QRectF(4, 4, 16, 16), "T", 13, ink);
            break;
        case IconKind::Record:
            p.setPen(Stroke(ink));
            p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
            // The red disc has no outline and a fixed colour, so neither the ink nor the disabled
            // grey changes it.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xd9, 0x3f, 0x3f));
            p.drawEllipse(QPointF(12, 12), 5, 5);
            break;
        case IconKind::Continuous:
            p.setPen(Stroke(ink, 1.6));
            p.drawRoundedRect(QRectF(9, 3, 12, 9), 1.5, 1.5);
            p.drawRoundedRect(QRectF(6, 7, 12, 9), 1.5, 1.5);
            // The white brush lets the front frame hide the lines of the two hollow frames behind
            // it.
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(3, 11, 12, 9), 1.5, 1.5);
            break;
        case IconKind::Settings: {
            p.setPen(Stroke(ink, 1.8));
            // Eight spokes 45 degrees apart, each from radius 6.5 to 9.5; i = 2 gives (12, 18.5)
            // to (12, 21.5).
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4;
                p.drawLine(QPointF(12 + 6.5 * std::cos(a), 12 + 6.5 * std::sin(a)),
                           QPointF(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)));
            }
            p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
            p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
            break;
        }
        case IconKind::CameraProperties:
            p.setPen(Stroke(ink));
            for (int i = 0; i < 3; ++i) {
                const double y = 6 + i * 6;
                p.drawLine(QPointF(3, y), QPointF(21, y));
                // Knobs at x 8, 15 and 11 for rows 0, 1 and 2; the white fill hides the slider
                // line under each knob.
                const double knob = i == 1 ? 15 : (i == 0 ? 8 : 11);
                p.setBrush(Qt::white);
                p.drawEllipse(QPointF(knob, y), 2.3, 2.3);
            }
            break;
        case IconKind::Exit:
            p.setPen(Stroke(ink, 2.2));
            // The arc starts at 120 and sweeps 300, which leaves the top gap from 60 to 120 for
            // the vertical stroke.
            p.drawArc(QRectF(4, 5, 16, 16), 120 * 16, 300 * 16);
            p.drawLine(QPointF(12, 3), QPointF(12, 12));
            break;
        case IconKind::Browse: {
            p.setPen(Stroke(ink, 1.8));
            QPainterPath folder;
            folder.moveTo(3, 6);
            folder.lineTo(9, 6);
            folder.lineTo(11, 8);
            folder.lineTo(21, 8);
            folder.lineTo(21, 19);
            folder.lineTo(3, 19);
            folder.closeSubpath();
            p.drawPath(folder);
            break;
        }
        case IconKind::Document:
            Page(p, ink);
            p.setPen(Stroke(ink, 1.2));
            // Three text lines at y 11, 14 and 17 inside the page outline.
            for (double y : {11.0, 14.0, 17.0})
                p.drawLine(QPointF(9, y), QPointF(16, y));
            break;
        case IconKind::Program:
            // Drawn in fixed blue and white, so the ink, including the disabled grey, has no
            // effect on this icon.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x2d, 0x6c, 0xdf));
            p.drawRoundedRect(QRectF(1, 1, 22, 22), 5, 5);
            p.setPen(Stroke(Qt::white, 1.8));
            p.drawLine(QPointF(7, 19), QPointF(17, 19));
            p.drawLine(QPointF(9, 19), QPointF(9, 7));
            p.drawLine(QPointF(9, 7), QPointF(16, 5));
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(14, 4, 5, 4), 1, 1);
            // Cleared so the last rectangle stays hollow after the filled one above it.
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(11, 14, 7, 3));
            break;
    }
    painter.restore();
}

QIcon MakeIcon(IconKind kind, const QColor& ink) {
    // QIcon takes ownership of the engine and copies it through clone when needed.
    return QIcon(new PaintedIconEngine(kind, ink));
}

}  // namespace lumigrab
