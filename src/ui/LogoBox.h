// The logo box above the thumbnail strip: the branding logo scaled into it; a click opens the
// branding link when there is one.
//
// Thread rule: a widget on the user-interface thread.
#pragma once

#include <QImage>
#include <QWidget>

namespace lumigrab {

class LogoBox : public QWidget {
    Q_OBJECT

public:
    explicit LogoBox(QWidget* parent = nullptr);

    void SetLogo(const QImage& logo, bool hasLink);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage logo_;
    bool hasLink_ = false;
};

}  // namespace lumigrab
