// The display widget driven like a user drives it: mouse presses, drags and the wheel on the
// real widget, reaching the preview's overlay objects at the fit scale and zoomed.
#include "preview/ShowVideoPro.h"
#include "ui/MouseEvents.h"
#include "ui/ObjectContainer.h"

#include <QtTest>

using namespace lumigrab;
using namespace lumigrab::testing;

namespace {

// An 800 x 600 frame in a 400 x 300 view gives a fit scale of min(400/800, 300/600) = 0.5.
const cv::Size kFrame(800, 600);
const QSize kView(400, 300);  // fit scale 0.5

// The frame point under a client point of the widget.
cv::Point2d FramePointAt(const CObjectContainer& display, QPoint client) {
    // OverlayPoint gives an integer point at display scale, so dividing by the scale can be off by
    // up to 1/scale frame pixels. The tests allow for this with their tolerances.
    const cv::Point p = display.OverlayPoint(client);
    return {p.x / display.Scale(), p.y / display.Scale()};
}

}  // namespace

class ObjectContainerTest : public QObject {
    Q_OBJECT

private:
    // The preview owns the overlay objects, such as the crop box. The display draws them and
    // passes mouse input to them.
    std::unique_ptr<CShowVideoPro> preview_;
    std::unique_ptr<CObjectContainer> display_;

    // A shown display with one frame, zoomed in by `notches` wheel steps at its centre.
    void ShowFrame(cv::Size frame, QSize view, int notches) {
        // The widget is shown and its events are processed before the first frame arrives, so the
        // fit scale is worked out from the real view size.
        display_->resize(view);
        display_->show();
        QCoreApplication::processEvents();
        // The overlays are given the frame size before the frame is shown, so crop-box coordinates
        // match the frame.
        preview_->Overlays()->SetFrameSize(frame);
        display_->ShowFrame(cv::Mat(frame, CV_8UC3, cv::Scalar(200, 200, 200)));
        for (int i = 0; i < notches; ++i)
            Wheel(display_.get(), QPoint(view.width() / 2, view.height() / 2), 1);
    }
    // This maps a frame point to the client point where it is drawn at the current zoom and
    // scroll.
    QPoint At(cv::Point2f framePoint) const { return display_->ClientPointOf(framePoint); }
    cv::Rect CropBox() const {
        cv::Rect rect;
        preview_->GetCropBoxRect(rect);
        return rect;
    }
    // These three rows are shared by the tests whose names end in _data. With kFrame in kView, no
    // notch gives the fit scale of 0.5, one notch gives 1 and two notches give 2.
    static void ZoomLevels() {
        QTest::addColumn<int>("notches");
        QTest::addColumn<double>("scale");
        QTest::newRow("fit scale") << 0 << 0.5;
        QTest::newRow("zoom 1") << 1 << 1.0;
        QTest::newRow("zoom 2") << 2 << 2.0;
    }
    // Each edge of the crop box may differ by one frame pixel, because mapping back from integer
    // display points can round either way.
    static void ExpectNear(const cv::Rect& actual, const cv::Rect& expected) {
        QVERIFY2(std::abs(actual.x - expected.x) <= 1 && std::abs(actual.y - expected.y) <= 1 &&
                     std::abs(actual.br().x - expected.br().x) <= 1 &&
                     std::abs(actual.br().y - expected.br().y) <= 1,
                 qPrintable(QString("crop box %1,%2 %3x%4, expected %5,%6 %7x%8")
                                .arg(actual.x)
                                .arg(actual.y)
                                .arg(actual.width)
                                .arg(actual.height)
                                .arg(expected.x)
                                .arg(expected.y)
                                .arg(expected.width)
                                .arg(expected.height)));
    }

private slots:
    // Qt runs init before each test function and each data row, so every case starts with a new
    // preview and display.
    void init() {
        preview_ = std::make_unique<CShowVideoPro>();
        display_ = std::make_unique<CObjectContainer>();
        display_->AttachPreview(preview_.get());
    }
    void cleanup() {
        // The display is released first, so it never outlives the preview it was attached to.
        display_.reset();
        preview_.reset();
    }

    void drawsANewCropBoxWithTheLeftButton_data() { ZoomLevels(); }
    void drawsANewCropBoxWithTheLeftButton() {
        QFETCH(int, notches);
        QFETCH(double, scale);
        ShowFrame(kFrame, kView, notches);
        QCOMPARE(display_->Scale(), scale);
        // Once the crop box is shown, hovering an empty part of the frame shows the cross cursor
        // for drawing a new box.
        preview_->ShowCropBox(true);
        Hover(display_.get(), At({370, 280}));
        QCOMPARE(display_->cursor().shape(), Qt::CrossCursor);

        // Dragging from (370, 280) to (430, 320) draws a 60 x 40 box in frame pixels at every zoom
        // level, and the new box is left selected.
        Drag(display_.get(), At({370, 280}), At({430, 320}), Qt::LeftButton);

        ExpectNear(CropBox(), cv::Rect(370, 280, 60, 40));
        QVERIFY(preview_->Overlays()->CropBox()->IsSelected());
    }

    void resizesTheCropBoxByItsCornerHandle_data() { ZoomLevels(); }
    void resizesTheCropBoxByItsCornerHandle() {
        QFETCH(int, notches);
        QFETCH(double, scale);
        ShowFrame(kFrame, kView, notches);
        // Large enough that the corner handle lies apart from the edge handles at every scale.
        preview_->SetCropBox(cv::Rect(340, 260, 120, 80), false);
        // The bottom-right handle sits one display pixel inside the corner.
        const QPoint handle = At({460, 340}) - QPoint(1, 1);
        Hover(display_.get(), handle);
        // A move of 20 x 10 frame pixels is 20·scale by 10·scale display pixels, for example 40 by
        // 20 at zoom 2, which grows the box from 120 x 80 to 140 x 90.
        const QPoint grown = handle + QPoint(qRound(20 * scale), qRound(10 * scale));

        Drag(display_.get(), handle, grown, Qt::LeftButton);

        ExpectNear(CropBox(), cv::Rect(340, 260, 140, 90));
        // The top-left corner handle shows the diagonal resize cursor. The midpoint of the top
        // edge, at 340 + 140/2 = 410, shows the vertical resize cursor.
        Hover(display_.get(), At({340, 260}));
        QCOMPARE(display_->cursor().shape(), Qt::SizeFDiagCursor);
        Hover(display_.get(), At({410, 260}));
        QCOMPARE(display_->cursor().shape(), Qt::SizeVerCursor);
    }

    void redrawsTheCropBoxWithTheRightButton_data() { ZoomLevels(); }
    void redrawsTheCropBoxWithTheRightButton() {
        QFETCH(int, notches);
        ShowFrame(kFrame, kView, notches);
        preview_->SetCropBox(cv::Rect(360, 270, 60, 40), false);

        // A right drag inside the existing box does not move that box. It draws a new one from
        // (380, 290) to (440, 330).
        Drag(display_.get(), At({380, 290}), At({440, 330}), Qt::RightButton);

        ExpectNear(CropBox(), cv::Rect(380, 290, 60, 40));
    }

    void zoomsAlongTheLadderWithTheWheel_data() {
        QTest::addColumn<QList<int>>("notches");
        QTest::addColumn<QList<double>>("scales");
        // Frame 1000 x 1000 in a 300 x 300 view: fit scale 0.3.
        QTest::newRow("in from the fit scale") << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}
                                               << QList<double>{0.5, 1, 2, 3, 4, 5, 6, 7, 8, 8};
        // Zooming out walks back down to 0.5, then to the fit scale of 0.3, and stays there on
        // further notches.
        QTest::newRow("out from 3 stops at the fit scale")
            << QList<int>{1, 1, 1, 1, -1, -1, -1, -1, -1}
            << QList<double>{0.5, 1, 2, 3, 2, 1, 0.5, 0.3, 0.3};
    }
    void zoomsAlongTheLadderWithTheWheel() {
        QFETCH(QList<int>, notches);
        QFETCH(QList<double>, scales);
        ShowFrame({1000, 1000}, {300, 300}, 0);
        QCOMPARE(display_->Scale(), 0.3);
        QList<double> seen;
        for (int notch : notches) {
            Wheel(display_.get(), QPoint(150, 150), notch);
            seen << display_->Scale();
        }
        QCOMPARE(seen, scales);
        // Fit mode is on only when the zoom is back at the fit scale.
        QCOMPARE(display_->IsFitMode(), scales.last() == 0.3);
    }

    void wheelZoomKeepsThePointUnderTheMouse() {
        ShowFrame(kFrame, kView, 0);
        const QPoint mouse(100, 80);
        const cv::Point2d before = FramePointAt(*display_, mouse);

        // Zooming from 0.5 to 1 at (100, 80) keeps the same frame point under the mouse, within 2
        // frame pixels.
        Wheel(display_.get(), mouse, 1);

        QCOMPARE(display_->Scale(), 1.0);
        const cv::Point2d after = FramePointAt(*display_, mouse);
        QVERIFY(cv::norm(after - before) <= 2.0);
    }

    void turningKeepsTheZoomAndThePointInTheMiddle() {
        ShowFrame(kFrame, kView, 2);
        const QPoint middle(kView.width() / 2, kView.height() / 2);
        const cv::Point2d before = FramePointAt(*display_, middle);

        // Turning by 90 degrees keeps the zoom of 2.
        display_->Rotated(90);

        QCOMPARE(display_->Scale(), 2.0);
        // A frame point (x, y) lies at (H - 1 - y, x) in the frame turned clockwise.
        const cv::Point2d turned(kFrame.height - 1 - before.y, before.x);
        QVERIFY(cv::norm(FramePointAt(*display_, middle) - turned) <= 1.0);
        // Back at the fit scale the turned frame fits the view whole: 300 / 800.
        display_->AllowMouseInteraction(false);
        QCOMPARE(display_->Scale(), 300.0 / 800.0);
    }

    void leftDragOutsideTheOverlaysPansTheZoomedView() {
        ShowFrame(kFrame, kView, 1);
        // At zoom 1 a left drag that starts outside every overlay scrolls the view, so the frame
        // point grabbed at the start stays under the mouse.
        const QPoint from(200, 150), to(150, 120);
        const cv::Point2d grabbed = FramePointAt(*display_, from);

        Drag(display_.get(), from, to, Qt::LeftButton);

        QVERIFY(cv::norm(FramePointAt(*display_, to) - grabbed) <= 1.0);
    }
};

QTEST_MAIN(ObjectContainerTest)
#include "object_container_test.moc"
