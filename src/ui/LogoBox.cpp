/*
 * Paints a logo image scaled to fit inside the widget, keeping its aspect ratio and centring it.
 * Emits clicked on a left-button release inside the widget, but only when a link was set.
 */
#include "ui/LogoBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace lumigrab {

LogoBox::LogoBox(QWidget* parent) : QWidget(parent) {
    setObjectName("logoBox");
    // The logo's own proportion: 129 x 55.
    setFixedHeight(55);
    setMinimumWidth(90);
}

void LogoBox::SetLogo(const QImage& logo, bool hasLink) {
    logo_ = logo;
    hasLink_ = hasLink;
    setCursor(hasLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void LogoBox::paintEvent(QPaintEvent*) {
    if (logo_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRect target(QPoint(), logo_.size().scaled(size(), Qt::KeepAspectRatio));
    target.moveCenter(rect().center());
    painter.drawImage(target, logo_);
}

void LogoBox::mouseReleaseEvent(QMouseEvent* event) {
    // The release must fall inside the widget, so a press dragged off and released outside does
    // nothing.
    if (event->button() == Qt::LeftButton && hasLink_ &&
        rect().contains(event->position().toPoint()))
        emit clicked();
}

}  // namespace lumigrab
