/*
 * Draws a column of thumbnail slots, each holding a file name and its picture, and turns clicks
 * into requests to open or delete a slot's file. Slots are stacked from the top, each taking an
 * equal share of the widget's height minus a gap, and SlotAt maps a point back to a slot or to -1.
 * Hover state drives the highlight and the cursor, and a left click counts only when press and
 * release fall on the same filled slot.
 */
#include "ui/ThumbnailStripView.h"

#include "ui/ControlTexts.h"
#include "ui/Icons.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace lumigrab {

namespace {

const QColor kSlotBackground(0xfb, 0xfb, 0xfc);
const QColor kSlotBorder(0xd5, 0xd9, 0xdf);
const QColor kHighlight(0x2d, 0x6c, 0xdf);

}  // namespace

ThumbnailStripView::ThumbnailStripView(QWidget* parent) : QWidget(parent) {
    setObjectName("thumbnailStrip");
    setMouseTracking(true);
    // The minimum height gives each of the four slots at least 50 pixels.
    setMinimumSize(90, 4 * 50);
}

void ThumbnailStripView::SetSlot(int position, const QString& file, const QImage& picture) {
    // Positions outside the strip are ignored rather than stored.
    if (position < 0 || position >= kSlots)
        return;
    slots_[position] = {file, picture};
    update();
}

QString ThumbnailStripView::FileAt(int position) const {
    // An out-of-range position, including the -1 that SlotAt returns, reads as an empty slot.
    return position >= 0 && position < kSlots ? slots_[position].file : QString();
}

bool ThumbnailStripView::Filled(int position) const {
    return !FileAt(position).isEmpty();
}

QRect ThumbnailStripView::SlotRect(int position) const {
    // Slot height h = height / 4; each slot leaves a gap below it.
    const int h = height() / kSlots;
    // For example, a strip 200 pixels high gives each slot 50 pixels, of which kGap are left blank
    // below it.
    return QRect(0, position * h, width(), h - kGap);
}

int ThumbnailStripView::SlotAt(QPoint point) const {
    for (int i = 0; i < kSlots; ++i) {
        if (SlotRect(i).contains(point))
            return i;
    }
    // Points in the gaps between slots, or below the last one, belong to no slot.
    return -1;
}

void ThumbnailStripView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < kSlots; ++i) {
        const QRect slot = SlotRect(i);
        painter.fillRect(slot, kSlotBackground);
        const QImage& picture = slots_[i].picture;
        if (Filled(i) && !picture.isNull()) {
            // Taking 6 pixels off the slot leaves a 3-pixel margin round the picture.
            QSize fitted = picture.size().scaled(slot.size() - QSize(6, 6), Qt::KeepAspectRatio);
            QRect target(QPoint(), fitted);
            target.moveCenter(slot.center());
            painter.drawImage(target, picture);
        } else {
            const int side = std::min(slot.width(), slot.height()) / 2;
            QRect symbol(0, 0, side, side);
            symbol.moveCenter(slot.center());
            PaintIcon(painter, IconKind::Document, symbol,
                      Filled(i) ? QColor(0x4a, 0x55, 0x66) : QColor(0xc3, 0xc8, 0xcf));
        }
        // Only a filled slot under the mouse gets the thicker highlight border.
        const bool lit = i == hovered_ && Filled(i);
        painter.setPen(QPen(lit ? kHighlight : kSlotBorder, lit ? 2 : 1));
        painter.setBrush(Qt::NoBrush);
        // Shrinking the rectangle by one pixel keeps the right and bottom border lines inside the
        // slot.
        painter.drawRect(slot.adjusted(0, 0, -1, -1));
    }
}

void ThumbnailStripView::mouseMoveEvent(QMouseEvent* event) {
    const int slot = SlotAt(event->position().toPoint());
    if (slot != hovered_) {
        hovered_ = slot;
        update();
    }
    // Filled(-1) is false, so the gaps and empty slots show the arrow cursor.
    setCursor(Filled(slot) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ThumbnailStripView::leaveEvent(QEvent*) {
    hovered_ = -1;
    update();
}

void ThumbnailStripView::mousePressEvent(QMouseEvent* event) {
    const int slot = SlotAt(event->position().toPoint());
    // Presses on empty slots and gaps are ignored by both buttons.
    if (!Filled(slot))
        return;
    if (event->button() == Qt::LeftButton)
        pressed_ = slot;
    else if (event->button() == Qt::RightButton)
        ShowMenu(slot, event->globalPosition().toPoint());
}

void ThumbnailStripView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int slot = SlotAt(event->position().toPoint());
    // Dragging off the slot before releasing cancels the open request, and pressed_ is cleared on
    // every left release.
    const bool same = slot == pressed_ && Filled(slot);
    pressed_ = -1;
    if (same)
        emit openRequested(slot);
}

void ThumbnailStripView::ShowMenu(int position, QPoint globalPoint) {
    QMenu menu(this);
    menu.setObjectName("thumbnailMenu");
    connect(menu.addAction(DeleteFileMenuText()), &QAction::triggered, this,
            [this, position] { emit deleteRequested(position); });
    connect(menu.addAction(OpenFileMenuText()), &QAction::triggered, this,
            [this, position] { emit openRequested(position); });
    // exec blocks until the menu closes, and the chosen action's signal is emitted from inside
    // that call.
    menu.exec(globalPoint);
}

}  // namespace lumigrab
