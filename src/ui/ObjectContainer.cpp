/*
 * Shows the preview's frames scaled into the widget and passes mouse input to the preview's
 * overlay objects. ShowFrame stores each frame at full size under mutex_ and scales it outside the
 * lock for the view captured with it. The result is kept as picture_, tagged with the view version
 * and frame number. Every zoom, pan, resize, turn or pixel-ratio change bumps viewVersion_ through
 * ViewChangedLocked, so CurrentPicture either reuses picture_ or rescales frame_ for the current
 * view. paintEvent then copies the overlay objects under the preview's lock and paints them over
 * the frame, and mouse input the overlays do not take becomes panning.
 */
#include "ui/ObjectContainer.h"

#include "preview/ShowVideoPro.h"
#include "ui/MatImage.h"
#include "ui/OverlayPainter.h"
#include "ui/VisiblePart.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QWheelEvent>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace lumigrab {

namespace {

// Arrow, and any value without a case, falls through to the plain arrow cursor.
Qt::CursorShape CursorShapeOf(OverlayCursor cursor) {
    switch (cursor) {
        case OverlayCursor::Cross:
            return Qt::CrossCursor;
        case OverlayCursor::SizeNWSE:
            return Qt::SizeFDiagCursor;
        case OverlayCursor::SizeNS:
            return Qt::SizeVerCursor;
        case OverlayCursor::SizeNESW:
            return Qt::SizeBDiagCursor;
        case OverlayCursor::SizeWE:
            return Qt::SizeHorCursor;
        case OverlayCursor::SizeAll:
            return Qt::SizeAllCursor;
        case OverlayCursor::Arrow:
            break;
    }
    return Qt::ArrowCursor;
}

// Returns an 8-bit three-channel picture. An input that already is one comes back as the same Mat,
// sharing its pixels. Grey and BGRA are converted, and any other type yields an empty Mat, which
// the callers drop.
cv::Mat ThreeChannels(const cv::Mat& frame) {
    if (frame.empty() || frame.type() == CV_8UC3)
        return frame;
    cv::Mat bgr;
    if (frame.type() == CV_8UC1)
        cv::cvtColor(frame, bgr, cv::COLOR_GRAY2BGR);
    else if (frame.type() == CV_8UC4)
        cv::cvtColor(frame, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

cv::Point ToCv(QPoint p) {
    return {p.x(), p.y()};
}

// The visible part scaled for the screen's own pixels, so the page stays sharp on a
// high-density screen (the view itself is laid out in device-independent pixels).
QImage DevicePicture(const cv::Mat& frame, double scale, const cv::Rect& source, double ratio) {
    // The source rectangle is taken into device pixels, rounding each field. For example, ratio
    // 1.5 and source (10,20,200,100) give (15,30,300,150).
    const cv::Rect device(static_cast<int>(std::lround(source.x * ratio)),
                          static_cast<int>(std::lround(source.y * ratio)),
                          static_cast<int>(std::lround(source.width * ratio)),
                          static_cast<int>(std::lround(source.height * ratio)));
    // The scale is multiplied by the ratio so the picture holds one pixel per screen pixel.
    // setDevicePixelRatio then makes QPainter lay it out at its device-independent size.
    QImage image = ScreenImageOfBgr(ScaleVisiblePart(frame, scale * ratio, device));
    image.setDevicePixelRatio(ratio);
    return image;
}

}  // namespace

// Mouse tracking lets mouseMoveEvent update overlay cursors without a button held.
// WA_OpaquePaintEvent holds because paintEvent fills the whole rectangle.
CObjectContainer::CObjectContainer(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(1, 1);
}

CObjectContainer::~CObjectContainer() = default;

template <typename Fn>
void CObjectContainer::OnWidgetThread(Fn fn) {
    // Runs inline on the widget's thread; from other threads the functor is queued to the widget's
    // event loop.
    if (QThread::currentThread() == thread())
        fn();
    else
        QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void CObjectContainer::AttachPreview(CShowVideoPro* preview) {
    // The pointer is captured by value, so a null preview makes Preview() return null on every
    // use.
    SetPreviewSource([preview] { return preview; });
}

void CObjectContainer::SetPreviewSource(std::function<CShowVideoPro*()> source) {
    previewSource_ = std::move(source);
    update();
}

void CObjectContainer::RequestRepaint() {
    // exchange returns the previous flag, so only the first request after a repaint queues one.
    // The lambda clears the flag before update(), so a frame arriving during that repaint queues
    // the next one.
    if (repaintPending_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            repaintPending_ = false;
            update();
        },
        Qt::QueuedConnection);
}

// Rendering thread: the visible part is scaled here, outside the lock, for the view as it was
// when the frame arrived; a view changed meanwhile makes the painter rescale.
void CObjectContainer::ShowFrame(const cv::Mat& frame) {
    // Grey and BGRA frames are converted here; frames of other types come back empty and are
    // ignored.
    const cv::Mat bgr = ThreeChannels(frame);
    if (bgr.empty())
        return;
    double scale = 0;
    cv::Rect source;
    long version = 0, number = 0;
    {
        std::lock_guard lock(mutex_);
        // A frame size change counts as a view change, so any picture scaled for the old size is
        // discarded.
        if (geometry_.SetFrameSize(bgr.size()))
            ViewChangedLocked();
        frame_ = bgr;
        // Scale, source and version are captured under the same lock as the frame, so the scaling
        // below matches one consistent view.
        number = ++frameNumber_;
        scale = geometry_.Scale();
        source = geometry_.SourceRect();
        version = viewVersion_;
    }
    // Scaling runs without the lock, so the widget thread can paint meanwhile. pixelRatio_ is
    // atomic because paintEvent writes it.
    QImage image = DevicePicture(bgr, scale, source, pixelRatio_.load());
    {
        std::lock_guard lock(mutex_);
        // The picture is kept only if the view did not change while scaling and no newer frame was
        // stored first. Otherwise CurrentPicture rescales frame_ at paint time.
        if (version == viewVersion_ && number > picture_.frameNumber)
            picture_ = {std::move(image), version, number};
    }
    RequestRepaint();
}

void CObjectContainer::OverlaysChanged() {
    RequestRepaint();
}

void CObjectContainer::Rotated(int delta) {
    {
        std::lock_guard lock(mutex_);
        // The geometry turns for every delta, but frame_ turns only for 90, 180 or 270; any other
        // delta leaves it as it was.
        geometry_.Turn(delta);
        if (!frame_.empty()) {
            cv::Mat turned;
            if (delta == 90)
                cv::rotate(frame_, turned, cv::ROTATE_90_CLOCKWISE);
            else if (delta == 180)
                cv::rotate(frame_, turned, cv::ROTATE_180);
            else if (delta == 270)
                cv::rotate(frame_, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
            // The stored frame is turned at once, so a repaint before the next frame already shows
            // the new orientation.
            if (!turned.empty())
                frame_ = turned;
        }
        ViewChangedLocked();
    }
    RequestRepaint();
}

void CObjectContainer::SetVisible(bool visible) {
    OnWidgetThread([this, visible] { setVisible(visible); });
}

void CObjectContainer::MoveTo(const cv::Rect& rect) {
    OnWidgetThread([this, rect] { setGeometry(rect.x, rect.y, rect.width, rect.height); });
}

void CObjectContainer::Zoom(bool in) {
    // Runs on the widget thread because it reads width() and height(). The zoom is anchored at the
    // client area's centre.
    OnWidgetThread([this, in] {
        {
            std::lock_guard lock(mutex_);
            const cv::Point2d centre(width() / 2.0, height() / 2.0);
            if (in)
                geometry_.ZoomIn(centre);
            else
                geometry_.ZoomOut(centre);
            ViewChangedLocked();
        }
        update();
    });
}

void CObjectContainer::AllowMouseInteraction(bool allow) {
    // mouseInteraction_ is atomic because this may be called from any thread. Allowing it leaves
    // the view as it is; disallowing it returns the view to fit.
    mouseInteraction_ = allow;
    if (allow)
        return;
    {
        std::lock_guard lock(mutex_);
        geometry_.ResetToFit();
        ViewChangedLocked();
    }
    RequestRepaint();
}

void CObjectContainer::ShowMatrix(const cv::Mat& matrix, int value) {
    // A zero value shows the matrix as an ordinary frame.
    if (value == 0) {
        ShowFrame(matrix);
        return;
    }
    // The value packs the size: width in the low 16 bits, height in the next 16. For example,
    // 0x00F00140 gives 320 by 240.
    const cv::Size size(value & 0xFFFF, (value >> 16) & 0xFFFF);
    cv::Mat picture = ThreeChannels(matrix);
    // An area of zero or less, from either half being zero, shows nothing.
    if (picture.empty() || size.area() <= 0)
        return;
    cv::Mat sized;
    cv::resize(picture, sized, size, 0, 0, cv::INTER_AREA);
    // Handed over on the widget thread, since Preview() reads previewSource_, which belongs to
    // that thread.
    OnWidgetThread([this, sized] {
        if (CShowVideoPro* preview = Preview())
            preview->Overlays()->SetPictureInPictureImage(sized);
        update();
    });
}

long CObjectContainer::ReceivedFrames() const {
    std::lock_guard lock(mutex_);
    return frameNumber_;
}

double CObjectContainer::Scale() const {
    std::lock_guard lock(mutex_);
    return geometry_.Scale();
}

double CObjectContainer::FitScale() const {
    std::lock_guard lock(mutex_);
    return geometry_.FitScale();
}

bool CObjectContainer::IsFitMode() const {
    std::lock_guard lock(mutex_);
    return geometry_.IsFitMode();
}

cv::Point CObjectContainer::OverlayPoint(QPoint client) const {
    std::lock_guard lock(mutex_);
    return geometry_.ToOverlay(ToCv(client));
}

// Inverse of OverlayPoint: the frame point goes to display coordinates, then shifts by the visible
// part's origin and the frame's place in the client. For example, display (300,200), source origin
// (100,50) and frame origin (0,0) give client (200,150).
QPoint CObjectContainer::ClientPointOf(cv::Point2f framePoint) const {
    std::lock_guard lock(mutex_);
    const cv::Point display = DisplayFromFrame(framePoint, geometry_.Scale());
    const cv::Point client = display - geometry_.SourceRect().tl() + geometry_.FrameRect().tl();
    return {client.x, client.y};
}

QImage CObjectContainer::CurrentPicture() {
    cv::Mat frame;
    double scale = 0;
    cv::Rect source;
    long version = 0, number = 0;
    {
        std::lock_guard lock(mutex_);
        // A picture already made for the current view is reused. With no frame held, the stored
        // image, possibly null, is returned.
        if (picture_.viewVersion == viewVersion_ || frame_.empty())
            return picture_.image;
        frame = frame_;
        number = frameNumber_;
        scale = geometry_.Scale();
        source = geometry_.SourceRect();
        version = viewVersion_;
    }
    // Rescaled outside the lock, as in ShowFrame, from the full-size frame and the current view.
    QImage image = DevicePicture(frame, scale, source, pixelRatio_.load());
    std::lock_guard lock(mutex_);
    // The comparison is >= so the same frame rescaled for a new view replaces the stale picture.
    // The image is returned even when a newer change keeps it from being stored.
    if (version == viewVersion_ && number >= picture_.frameNumber)
        picture_ = {image, version, number};
    return image;
}

void CObjectContainer::paintEvent(QPaintEvent*) {
    // A window moved to a screen of another pixel density gets its picture scaled afresh.
    if (devicePixelRatioF() != pixelRatio_.load()) {
        // Moving to a screen of another density bumps the view version, so CurrentPicture rescales
        // below.
        pixelRatio_ = devicePixelRatioF();
        std::lock_guard lock(mutex_);
        ViewChangedLocked();
    }
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::black);
    // A white background with a one-pixel black border. The border is inset by one because a
    // 1-pixel pen outline covers width plus one pixel.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QImage picture = CurrentPicture();
    cv::Rect frameRect, source;
    double scale = 0;
    long number = 0;
    {
        std::lock_guard lock(mutex_);
        frameRect = geometry_.FrameRect();
        source = geometry_.SourceRect();
        scale = geometry_.Scale();
        number = picture_.frameNumber;
    }
    // Without a picture or a positive scale, only the background and border are painted.
    if (picture.isNull() || scale <= 0)
        return;
    const QPoint origin(frameRect.x, frameRect.y);
    painter.drawImage(origin, picture);
    // Repaints of a frame already counted do not raise the painted count.
    if (number > lastPaintedFrame_) {
        lastPaintedFrame_ = number;
        ++paintedFrames_;
    }
    CShowVideoPro* preview = Preview();
    if (!preview)
        return;
    OverlaySnapshot overlays;
    {
        // The overlay objects are copied while the preview's lock is held. The lock ends with this
        // scope, before any painting.
        auto locked = preview->Overlays();
        if (const CSubImageBox* box = locked->PictureInPicture())
            overlays.picture = *box;
        if (const CWaterMarkObject* box = locked->Watermark())
            overlays.watermark = *box;
        if (const CTrackRectangle* box = locked->CropBox())
            overlays.cropBox = *box;
    }
    // Overlays are clipped to the frame so they never cover the border. The translation maps
    // frame-relative display coordinates to the client, as ClientPointOf does.
    painter.setClipRect(QRect(origin, QSize(frameRect.width, frameRect.height)));
    painter.translate(origin - QPoint(source.x, source.y));
    PaintOverlays(painter, overlays, scale);
}

void CObjectContainer::resizeEvent(QResizeEvent*) {
    std::lock_guard lock(mutex_);
    // A new view size changes the view, so the picture is rescaled on the next paint.
    geometry_.SetViewSize({width(), height()});
    ViewChangedLocked();
}

void CObjectContainer::mousePressEvent(QMouseEvent* event) {
    CShowVideoPro* preview = Preview();
    const QPoint client = event->position().toPoint();
    lastMouse_ = client;
    const double scale = Scale();
    const cv::Point point = OverlayPoint(client);
    if (event->button() == Qt::LeftButton) {
        // clicked is emitted before the overlays see the press. A press the overlays take takes
        // focus when interaction is allowed. A press they do not take starts panning.
        emit clicked();
        bool taken = false;
        if (preview && scale > 0)
            taken = preview->Overlays()->LeftPress(point, scale);
        if (taken && mouseInteraction_)
            setFocus(Qt::MouseFocusReason);
        panning_ = !taken;
    } else if (event->button() == Qt::RightButton && preview && scale > 0) {
        preview->Overlays()->RightPress(point, scale);
    }
    UpdateCursor(client);
    update();
}

void CObjectContainer::mouseMoveEvent(QMouseEvent* event) {
    CShowVideoPro* preview = Preview();
    const QPoint client = event->position().toPoint();
    const double scale = Scale();
    // dragging is true while either the left or the right button is held.
    const bool dragging = event->buttons() & (Qt::LeftButton | Qt::RightButton);
    bool over = false;
    bool objectHasMouse = false;
    OverlayCursor cursor = OverlayCursor::Arrow;
    if (preview && scale > 0) {
        const cv::Point point = OverlayPoint(client);
        auto overlays = preview->Overlays();
        over = overlays->MouseMove(point, scale, dragging);
        objectHasMouse = overlays->HasActiveObject();
        cursor = overlays->Cursor();
    }
    setCursor(over ? CursorShapeOf(cursor) : Qt::ArrowCursor);
    // Panning needs all of these: no overlay under the mouse, a left press not taken by the
    // overlays, no active overlay object, the left button held, and interaction allowed.
    if (!over && panning_ && !objectHasMouse && (event->buttons() & Qt::LeftButton) &&
        mouseInteraction_) {
        Pan(client);
    }
    // Updated on every move, so each Pan call moves by the distance since the previous event.
    lastMouse_ = client;
    // Hovering only changes the cursor; a repaint is needed only while dragging.
    if (dragging)
        update();
}

void CObjectContainer::Pan(QPoint client) {
    // The delta is measured from the last event. A move from (100,100) to (110,95) pans by
    // (10,-5). In fit mode the view does not pan.
    const QPoint delta = client - lastMouse_;
    std::lock_guard lock(mutex_);
    if (geometry_.IsFitMode())
        return;
    geometry_.Pan({delta.x(), delta.y()});
    ViewChangedLocked();
}

void CObjectContainer::mouseReleaseEvent(QMouseEvent* event) {
    CShowVideoPro* preview = Preview();
    const QPoint client = event->position().toPoint();
    const double scale = Scale();
    const cv::Point point = OverlayPoint(client);
    if (preview && scale > 0) {
        if (event->button() == Qt::LeftButton)
            preview->Overlays()->LeftRelease(point, scale);
        else if (event->button() == Qt::RightButton)
            preview->Overlays()->RightRelease(point, scale);
    }
    // A left release always ends panning, whether or not the overlays took the release.
    if (event->button() == Qt::LeftButton)
        panning_ = false;
    UpdateCursor(client);
    update();
}

void CObjectContainer::mouseDoubleClickEvent(QMouseEvent* event) {
    CShowVideoPro* preview = Preview();
    // Double-clicks of other buttons go to the base class.
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (preview)
        preview->Overlays()->DeselectCropBox();
    update();
    emit doubleClicked();
}

void CObjectContainer::wheelEvent(QWheelEvent* event) {
    // Only the sign of the vertical delta counts: one zoom step per event, anchored under the
    // mouse.
    const int steps = event->angleDelta().y();
    if (!mouseInteraction_ || steps == 0 || !rect().contains(event->position().toPoint()))
        return;
    const QPointF at = event->position();
    {
        std::lock_guard lock(mutex_);
        if (steps > 0)
            geometry_.ZoomIn({at.x(), at.y()});
        else
            geometry_.ZoomOut({at.x(), at.y()});
        ViewChangedLocked();
    }
    // Recorded so a drag that follows measures its pan from the wheel position.
    lastMouse_ = at.toPoint();
    update();
}

void CObjectContainer::UpdateCursor(QPoint client) {
    CShowVideoPro* preview = Preview();
    if (!preview)
        return;
    const double scale = Scale();
    if (scale <= 0)
        return;
    const cv::Point point = OverlayPoint(client);
    auto overlays = preview->Overlays();
    // MouseMove with dragging false is used as a hover test that also sets the overlay cursor.
    const bool over = overlays->MouseMove(point, scale, false);
    setCursor(over ? CursorShapeOf(overlays->Cursor()) : Qt::ArrowCursor);
}

}  // namespace lumigrab
