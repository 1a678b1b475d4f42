// The display widget of a preview: shows the current frame scaled into its client area, lets
// the user zoom (wheel, anchored under the mouse, along the ladder of ViewGeometry) and pan
// (left drag while zoomed), turns with the preview, draws the overlay objects over the frame
// and routes mouse input to them, showing the cursors they ask for.
//
// Frames arrive on the preview's rendering thread (ShowFrame), are scaled there to the part
// that is visible, and are handed to the user-interface thread for painting; that thread
// rescales only when the user zooms, pans or resizes. Qt's backing store double-buffers the
// painting.
//
// Thread rule: a QWidget (thread-bound to the user-interface thread) except for the
// IPreviewDisplay operations, which may come from any thread. The preview attached with
// AttachPreview() must stop using the widget (be destroyed or detached) before the widget
// goes.
#pragma once

#include "preview/PreviewDisplay.h"
#include "ui/ViewGeometry.h"

#include <QImage>
#include <QWidget>

#include <opencv2/core.hpp>

#include <atomic>
#include <functional>
#include <mutex>

namespace lumigrab {

class CShowVideoPro;

class CObjectContainer : public QWidget, public IPreviewDisplay {
    Q_OBJECT

public:
    explicit CObjectContainer(QWidget* parent = nullptr);
    ~CObjectContainer() override;

    // The preview whose overlay objects this widget draws and feeds with the mouse; null
    // detaches (the widget then only shows frames).
    void AttachPreview(CShowVideoPro* preview);
    // The same, asked afresh at every use: for a window whose cameras (and so their previews)
    // come and go.
    void SetPreviewSource(std::function<CShowVideoPro*()> source);

    // IPreviewDisplay
    void ShowFrame(const cv::Mat& frame) override;
    void OverlaysChanged() override;
    void Rotated(int delta) override;
    void SetVisible(bool visible) override;
    void MoveTo(const cv::Rect& rect) override;
    void Zoom(bool in) override;
    void AllowMouseInteraction(bool allow) override;
    void ShowMatrix(const cv::Mat& matrix, int value) override;

    // The view's state, for the window and for tests.
    double Scale() const;
    double FitScale() const;
    bool IsFitMode() const;
    // Client point -> display coordinates relative to the frame, as the overlays take them.
    cv::Point OverlayPoint(QPoint client) const;
    // Client point of a frame point.
    QPoint ClientPointOf(cv::Point2f framePoint) const;
    // Frames received from the preview and frames painted so far (the benchmark counts them).
    long ReceivedFrames() const;
    long PaintedFrames() const { return paintedFrames_.load(); }

signals:
    // A left press on the display (before the overlays see it).
    void clicked();
    // A double-click, after the crop box was deselected.
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The scaled picture ready for painting and the view it was scaled for.
    struct Picture {
        QImage image;
        long viewVersion = -1;
        long frameNumber = 0;
    };

    // Runs fn on the widget's thread: at once when called there, queued otherwise.
    template <typename Fn>
    void OnWidgetThread(Fn fn);
    // Asks for one repaint; repeated requests before it runs are merged.
    void RequestRepaint();
    // The view changed: the scaled picture must be made again.
    void ViewChangedLocked() { ++viewVersion_; }
    // The picture to paint for the current view, rescaled here when the view changed since.
    QImage CurrentPicture();
    void UpdateCursor(QPoint client);
    void Pan(QPoint client);
    CShowVideoPro* Preview() const { return previewSource_ ? previewSource_() : nullptr; }

    mutable std::mutex mutex_;
    ViewGeometry geometry_;
    long viewVersion_ = 0;
    cv::Mat frame_;  // the last frame at full size
    long frameNumber_ = 0;
    Picture picture_;

    // Screen pixels per device-independent pixel, for the rendering thread's scaling.
    std::atomic<double> pixelRatio_{1.0};
    std::atomic<bool> repaintPending_{false};
    std::atomic<long> paintedFrames_{0};
    long lastPaintedFrame_ = 0;

    // User-interface thread only.
    std::function<CShowVideoPro*()> previewSource_;
    std::atomic<bool> mouseInteraction_{true};
    bool panning_ = false;
    QPoint lastMouse_;
};

}  // namespace lumigrab
