// A picture slot of the collector windows: a label that asks for its menu on a right click.
#pragma once

#include <QContextMenuEvent>
#include <QLabel>

#include <functional>
#include <utility>

namespace lumigrab {

class MenuLabel : public QLabel {
public:
    MenuLabel(std::function<void(const QPoint&)> menu, QWidget* parent)
        : QLabel(parent), menu_(std::move(menu)) {}

protected:
    void contextMenuEvent(QContextMenuEvent* event) override { menu_(event->globalPos()); }

private:
    std::function<void(const QPoint&)> menu_;
};

}  // namespace lumigrab
