// Mouse input for widget tests, sent straight to the widget with the buttons held spelled
// out, so a drag is a drag whatever QTest remembers of earlier presses.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace lumigrab::testing {

inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Press at `from`, move in a few steps to `to` with the button held, release there.
inline void Drag(QWidget* widget, QPoint from, QPoint to, Qt::MouseButton button) {
    SendMouse(widget, QEvent::MouseButtonPress, from, button, button);
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i)
        SendMouse(widget, QEvent::MouseMove, from + (to - from) * i / kSteps, Qt::NoButton, button);
    SendMouse(widget, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

inline void Hover(QWidget* widget, QPoint at) {
    SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
}

// One wheel notch forward (positive) or back (negative) at `at`.
inline void Wheel(QWidget* widget, QPoint at, int notches) {
    QWheelEvent event(QPointF(at), widget->mapToGlobal(QPointF(at)), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(widget, &event);
}

}  // namespace lumigrab::testing
