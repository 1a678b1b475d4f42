// The program's own icons, drawn with QPainter at whatever size and pixel density they are
// shown, so they stay sharp on high-density screens without bitmap resources.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>

namespace lumigrab {

enum class IconKind {
    RotateLeft,
    Rotate180,
    RotateRight,
    SwitchCamera,
    Focus,
    Capture,
    CapturePdf,
    Copy,
    TextRecognition,
    Record,
    Continuous,
    Settings,
    CameraProperties,
    Exit,
    Browse,
    Document,
    Program,
};

// Paints the icon into rect (drawn on a 24 x 24 grid scaled to fit) in the given ink colour.
void PaintIcon(QPainter& painter, IconKind kind, const QRectF& rect, const QColor& ink);
// A scalable icon; disabled icons are drawn in grey.
QIcon MakeIcon(IconKind kind, const QColor& ink = QColor(0x2f, 0x3b, 0x4c));

}  // namespace lumigrab
