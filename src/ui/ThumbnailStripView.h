// The thumbnail strip at the window's left edge: four slots in a column, the last four outputs
// with the oldest at the top. A filled slot shows the hand cursor and a highlight under the
// mouse; a left click opens its file, a right press offers the menu "删除文件" / "浏览文件".
// It only shows what it is given and reports what the user asked for.
//
// Thread rule: a widget on the user-interface thread.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <array>

namespace lumigrab {

class ThumbnailStripView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSlots = 4;
    static constexpr int kGap = 5;

    explicit ThumbnailStripView(QWidget* parent = nullptr);

    // Slot `position` (0 top): its file (empty: an empty slot) and picture (null: the
    // document symbol).
    void SetSlot(int position, const QString& file, const QImage& picture);
    QString FileAt(int position) const;
    // The slot under a point, or -1.
    int SlotAt(QPoint point) const;
    QRect SlotRect(int position) const;

signals:
    void openRequested(int position);
    void deleteRequested(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Slot {
        QString file;
        QImage picture;
    };
    bool Filled(int position) const;
    void ShowMenu(int position, QPoint globalPoint);

    std::array<Slot, kSlots> slots_;
    int hovered_ = -1;
    int pressed_ = -1;
};

}  // namespace lumigrab
