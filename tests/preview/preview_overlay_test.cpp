/*
 * Checks the preview overlays against fixed expectations: the mapping between display and frame
 * points, a crop box that is drawn, resized, moved and turned with the frame, a picture-in-picture
 * box that only moves and stamps a stretched or turned image, a watermark box built from a
 * description, and OverlaySet, which routes mouse presses to one of these boxes and snapshots the
 * burn-in layers. Boxes hold frame coordinates, while mouse calls pass display points with a
 * scale, so at scale 2 a 20-pixel drag moves an edge by 10.
 */
#include "preview/OverlaySet.h"
#include "preview/SubImageBox.h"
#include "preview/TrackRectangle.h"
#include "preview/WaterMarkObject.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace lumigrab {
namespace {

// Draws a new crop box with the mouse at scale 1 on a frame of the given size.
CTrackRectangle Drawn(cv::Point from, cv::Point to, cv::Size frame = {640, 480}) {
    CTrackRectangle box;
    // The frame size is what the drawn box is clamped to; every case below relies on 640 by 480.
    box.SetFrameSize(frame);
    box.Press(from, 1.0);
    box.Drag(to, 1.0);
    box.Release(to, 1.0);
    return box;
}

TEST(OverlayCoordinatesTest, FrameAndDisplayPoints) {
    struct {
        cv::Point display;
        double scale;
        cv::Point2f frame;
    } cases[] = {
        {{10, 20}, 1.0, {10, 20}}, {{10, 20}, 2.0, {5, 10}},     {{10, 20}, 0.5, {21, 41}},
        {{3, 3}, 0.25, {14, 14}},  {{7, 9}, 0.3, {24.333f, 31}},
    };
    // The result is not simply display / scale when the scale is below 1: 10 at 0.5 gives 21
    // rather than 20, 3 at 0.25 gives 14 rather than 12, and 7 at 0.3 gives 24.333 rather than
    // 23.333. At scales 1 and 2 it is the plain quotient.
    for (const auto& c : cases) {
        const cv::Point2f frame = FrameFromDisplay(c.display, c.scale);
        EXPECT_NEAR(frame.x, c.frame.x, 1e-3) << c.scale;
        EXPECT_NEAR(frame.y, c.frame.y, 1e-3) << c.scale;
    }
    EXPECT_EQ(DisplayFromFrame({10.5f, -10.5f}, 1.0), cv::Point(11, -11));  // half away from 0
    // (3, 5) at 0.5 is (1.5, 2.5), which rounds away from zero to (2, 3).
    EXPECT_EQ(DisplayFromFrame({3, 5}, 0.5), cv::Point(2, 3));
}

TEST(CropBoxTest, ClickWithoutMovementGivesTenByTenBox) {
    // Press, drag and release at one point still leave a defined, selected box of the ten-pixel
    // minimum, with its top-left at the click.
    const CTrackRectangle box = Drawn({100, 80}, {100, 80});
    EXPECT_TRUE(box.IsDefined());
    EXPECT_TRUE(box.IsSelected());
    EXPECT_EQ(box.GetRect(), cv::Rect(100, 80, 10, 10));
}

TEST(CropBoxTest, DrawingKeepsTheBoxInsideTheFrame) {
    struct {
        const char* name;
        cv::Point from, to;
        cv::Rect expected;
    } cases[] = {
        {"from outside top-left", {-20, -20}, {50, 50}, {0, 0, 50, 50}},
        {"dragged up and left", {50, 60}, {20, 25}, {20, 25, 30, 35}},
        {"beyond the right and bottom", {600, 450}, {700, 500}, {600, 450, 40, 30}},
        {"starting beyond the edge", {650, 490}, {660, 495}, {630, 470, 10, 10}},
        {"short drag grows to ten", {100, 100}, {104, 97}, {100, 90, 10, 10}},
    };
    // Ends are clamped to 640 by 480 before the ten-pixel minimum applies. (650, 490) ends flush
    // with the corner at (640, 480). A drag 4 right and 3 up grows to ten in the direction of the
    // drag, so y becomes 100 - 10 = 90.
    for (const auto& c : cases) {
        EXPECT_EQ(Drawn(c.from, c.to).GetRect(), c.expected) << c.name;
    }
}

TEST(CropBoxTest, NarrowingStopsWhereTheWidthCrossesTen) {
    CTrackRectangle box;
    box.SetRect({100, 100, 12, 40}, false);
    // Handle 3 moves only the right edge: 12 shrinks by one per step to 10, and the three further
    // steps are refused because each would take the width below ten.
    for (int step = 0; step < 5; ++step)
        box.ResizeOrMove(3, {-1, 0});
    EXPECT_EQ(box.GetRect().width, 10);
    // A single step of -5 from a width of 10 is refused as well.
    box.ResizeOrMove(3, {-5, 0});
    EXPECT_EQ(box.GetRect().width, 10);
    // Widening has no such limit, so +4 gives 14.
    box.ResizeOrMove(3, {4, 0});
    EXPECT_EQ(box.GetRect().width, 14);
    // A large jump below ten from twelve is refused whole.
    box.SetRect({100, 100, 12, 40}, false);
    // Handle 7 is the left edge, so a +5 move would leave 12 - 5 = 7.
    box.ResizeOrMove(7, {5, 0});
    EXPECT_EQ(box.GetRect(), cv::Rect(100, 100, 12, 40));
}

TEST(CropBoxTest, HandlesMoveTheirEdges) {
    struct {
        int handle;
        cv::Rect expected;
    } cases[] = {
        {0, {105, 103, 95, 97}},   {1, {100, 103, 100, 97}},  {2, {100, 103, 105, 97}},
        {3, {100, 100, 105, 100}}, {4, {100, 100, 105, 103}}, {5, {100, 100, 100, 103}},
        {6, {105, 100, 95, 103}},  {7, {105, 100, 95, 100}},  {-1, {105, 103, 100, 100}},
    };
    // Handles run clockwise from the top-left corner (0) through top (1), top-right (2), right
    // (3), bottom-right (4), bottom (5) and bottom-left (6) to left (7); -1 moves the box. With
    // the delta (5, 3), a top edge gains 3 in y and loses 3 in height, a left edge gains 5 in x
    // and loses 5 in width, and right or bottom edges only grow.
    for (const auto& c : cases) {
        CTrackRectangle box;
        box.SetRect({100, 100, 100, 100}, false);
        box.ResizeOrMove(c.handle, {5, 3});
        EXPECT_EQ(box.GetRect(), c.expected) << c.handle;
    }
}

TEST(CropBoxTest, KeepAspectResizeKeepsTheRatio) {
    // The box starts at 2:1 with keepAspect set. Every handle must both change the rect and keep
    // height / width within 0.01 of 0.5.
    for (int handle : {0, 1, 2, 3, 4, 5, 6, 7}) {
        CTrackRectangle box;
        box.SetRect({100, 100, 200, 100}, true);
        box.ResizeOrMoveKeepingAspect(handle, {20, 20});
        const cv::Rect r = box.GetRect();
        EXPECT_NEAR(static_cast<double>(r.height) / r.width, 0.5, 0.01) << handle;
        EXPECT_NE(r, cv::Rect(100, 100, 200, 100)) << handle;
    }
}

TEST(CropBoxTest, DraggingAHandleWithTheMouseAtScaleTwo) {
    CTrackRectangle box;
    box.SetRect({10, 10, 50, 30}, false);
    // Handle 4 (bottom-right) sits at display (119, 79).
    EXPECT_EQ(box.HandlePoints(2.0)[4], cv::Point(119, 79));
    // At scale 2 the frame corner (60, 40) lies at display (120, 80), one pixel off the handle
    // point, and the press there still picks handle 4.
    ASSERT_TRUE(box.Press({120, 80}, 2.0));
    EXPECT_EQ(box.ActiveHandle(), 4);
    EXPECT_EQ(box.Cursor(), OverlayCursor::SizeNWSE);
    // The display drag of (20, 10) is halved to a frame delta of (10, 5), so the 50 by 30 box
    // becomes 60 by 35.
    box.Drag({140, 90}, 2.0);
    box.Release({140, 90}, 2.0);
    EXPECT_EQ(box.GetRect(), cv::Rect(10, 10, 60, 35));
}

TEST(CropBoxTest, PressOutsideDeselects) {
    CTrackRectangle box;
    box.SetRect({10, 10, 50, 30}, false);
    // A press inside the box takes the mouse and selects it; the release ends that press before
    // the next one.
    ASSERT_TRUE(box.Press({30, 20}, 1.0));
    EXPECT_TRUE(box.IsSelected());
    box.Release({30, 20}, 1.0);
    // A press far outside returns false, telling the caller the box did not take it, and it also
    // clears the selection.
    EXPECT_FALSE(box.Press({300, 200}, 1.0));
    EXPECT_FALSE(box.IsSelected());
}

TEST(CropBoxTest, HandleCursors) {
    CTrackRectangle box;
    box.SetRect({0, 0, 200, 100}, false);
    const OverlayCursor expected[] = {OverlayCursor::SizeNWSE, OverlayCursor::SizeNS,
                                      OverlayCursor::SizeNESW, OverlayCursor::SizeWE,
                                      OverlayCursor::SizeNWSE, OverlayCursor::SizeNS,
                                      OverlayCursor::SizeNESW, OverlayCursor::SizeWE};
    // Cursor() reports the result of the last IsOver call, so each cursor check follows one.
    const auto handles = box.HandlePoints(1.0);
    for (int i = 0; i < 8; ++i) {
        // A point 10 pixels off a handle in both x and y still hits that handle.
        EXPECT_EQ(box.HandleAt(handles[i] + cv::Point(10, -10), 1.0), i);
        EXPECT_TRUE(box.IsOver(handles[i], 1.0));
        EXPECT_EQ(box.Cursor(), expected[i]) << i;
    }
    // Inside the box but away from the handles, the box is moved; far outside, IsOver is false.
    EXPECT_TRUE(box.IsOver({50, 50}, 1.0));
    EXPECT_EQ(box.Cursor(), OverlayCursor::SizeAll);
    EXPECT_FALSE(box.IsOver({300, 300}, 1.0));
    // From the top-left corner at (0, 0), 11 pixels right is past the handle's reach but inside
    // the box, so it counts as a move.
    EXPECT_EQ(box.HandleAt(handles[0] + cv::Point(11, 0), 1.0), CTrackRectangle::kMoveHandle);
    CTrackRectangle undrawn;
    // A box that was never drawn claims every point and shows a cross, ready to be drawn.
    EXPECT_TRUE(undrawn.IsOver({5, 5}, 1.0));
    EXPECT_EQ(undrawn.Cursor(), OverlayCursor::Cross);
}

TEST(CropBoxTest, TurningWithTheFrame) {
    const cv::Size frame(1000, 800);
    struct {
        int turn;
        cv::Rect expected;
    } cases[] = {
        // (100, 50)-(300, 150): +90 maps (x, y) to (799 - y, x)
        {90, {649, 100, 100, 200}},
        // +270 maps (x, y) to (y, 999 - x)
        {270, {50, 699, 100, 200}},
        // +180 maps (x, y) to (999 - x, 799 - y)
        {180, {699, 649, 200, 100}},
    };
    // Each turn uses a fresh 200 by 100 box in a 1000 by 800 frame. Under 90 and 270, width and
    // height swap; for +90, (100, 50) goes to (749, 100) and (300, 150) to (649, 300), whose
    // bounding rect is (649, 100, 100, 200).
    for (const auto& c : cases) {
        CTrackRectangle box;
        box.SetRect({100, 50, 200, 100}, false);
        if (c.turn == 90)
            box.TurnBy90(frame);
        if (c.turn == 270)
            box.TurnBy270(frame);
        if (c.turn == 180)
            box.TurnBy180(frame);
        EXPECT_EQ(box.GetRect(), c.expected) << c.turn;
    }
    CTrackRectangle point;
    // A zero-size box keeps a single point, and the first corner of its outline shows where that
    // point goes: 799 - 50 = 749, and x = 100.
    point.SetRect({100, 50, 0, 0}, false);
    point.TurnBy90(frame);
    EXPECT_EQ(point.Outline()[0], cv::Point2f(749, 100));
}

TEST(CropBoxTest, InvalidationCoversTheLineAndHandles) {
    CTrackRectangle box;
    box.SetRect({10, 10, 20, 20}, false);
    EXPECT_EQ(box.InvalidationRect(1.0), cv::Rect(4, 4, 32, 32));      // grown by 5 + 1
    // The rect is in display pixels: at scale 4 the box is (40, 40, 80, 80), and 40 - 13 = 27, 80
    // + 26 = 106.
    EXPECT_EQ(box.InvalidationRect(4.0), cv::Rect(27, 27, 106, 106));  // grown by 12 + 1
}

TEST(SubImageBoxTest, MovesButNeverResizes) {
    CSubImageBox box;
    box.SetRect({0, 0, 100, 80}, false);
    // The sub-image box draws with a line five pixels wide and has no resize handles.
    EXPECT_EQ(box.LineWidth(), 5);
    EXPECT_TRUE(box.IsDefined());
    EXPECT_TRUE(box.IsOver({1, 1}, 1.0));  // on the top-left corner: move, not resize
    EXPECT_EQ(box.Cursor(), OverlayCursor::SizeAll);
    EXPECT_TRUE(box.IsOver({99, 79}, 1.0));
    EXPECT_EQ(box.Cursor(), OverlayCursor::SizeAll);
    // The drag of (10, 5) from the bottom-right corner moves the whole box; its size stays 100 by
    // 80.
    ASSERT_TRUE(box.Press({99, 79}, 1.0));
    box.Drag({109, 84}, 1.0);
    box.Release({109, 84}, 1.0);
    EXPECT_EQ(box.GetRect(), cv::Rect(10, 5, 100, 80));
    // A press outside the box is refused.
    EXPECT_FALSE(box.Press({200, 200}, 1.0));
}

TEST(SubImageBoxTest, FirstImagePlacesABoxWithoutRectangle) {
    CSubImageBox box;
    // A box with no rect takes the first image's size at the origin; a later image leaves the rect
    // as it is.
    box.SetImage(cv::Mat(30, 40, CV_8UC3, cv::Scalar(1, 2, 3)));
    EXPECT_EQ(box.GetRect(), cv::Rect(0, 0, 40, 30));
    box.SetImage(cv::Mat(60, 80, CV_8UC3));
    EXPECT_EQ(box.GetRect(), cv::Rect(0, 0, 40, 30));
}

TEST(SubImageBoxTest, EffectiveAngleStaysWithinAQuarterTurn) {
    struct {
        double degrees, effective;
    } cases[] = {{0, 0}, {30, 30}, {44, 44}, {45, -45}, {80, -10}, {-30, -30}, {-80, 10}};
    CSubImageBox box;
    // One box is reused, and each SetTurning replaces the angle. The effective angle folds by
    // quarter turns to within 45 degrees of zero: 45 becomes -45, 80 becomes -10 and -80 becomes
    // 10.
    for (const auto& c : cases) {
        box.SetTurning(true, c.degrees * CV_PI / 180);
        EXPECT_NEAR(box.EffectiveAngle() * 180 / CV_PI, c.effective, 1e-9) << c.degrees;
    }
}

TEST(SubImageBoxTest, BurnInStretchesOrTurnsTheImage) {
    CSubImageBox box;
    box.SetRect({10, 10, 20, 10}, false);
    box.SetImage(cv::Mat(5, 10, CV_8UC3, cv::Scalar(0, 0, 255)));
    cv::Mat frame(50, 50, CV_8UC3, cv::Scalar(0, 0, 0));
    // Without turning, the 10 by 5 red image is stretched to the 20 by 10 box. Exactly 200 channel
    // values are then 255, and row 19, column 29 is the box's last pixel.
    box.BurnIn(frame);
    EXPECT_EQ(cv::countNonZero(frame.reshape(1) == 255), 20 * 10);
    EXPECT_EQ(frame.at<cv::Vec3b>(19, 29), cv::Vec3b(0, 0, 255));

    box.SetTurning(true, 30 * CV_PI / 180);
    frame.setTo(cv::Scalar(0, 0, 0));
    box.BurnIn(frame);
    // The turned image lies on a white square as large as its diagonal, centred on the box.
    EXPECT_EQ(frame.at<cv::Vec3b>(15, 20), cv::Vec3b(0, 0, 255));
    // ceil(hypot(20, 10)) is ceil(22.36) = 23, so the probe at row 15 - 11 = 4, column 20 - 11 = 9
    // lies inside the white square.
    const int side = static_cast<int>(std::ceil(std::hypot(20, 10)));
    EXPECT_EQ(frame.at<cv::Vec3b>(15 - side / 2, 20 - side / 2), cv::Vec3b(255, 255, 255));
}

TEST(SubImageBoxTest, BurnInIsClippedAtTheFrameEdge) {
    CSubImageBox box;
    // Only the 10 by 10 part of the box inside the 50 by 50 frame is drawn: 100 white pixels with
    // three 255 channels each.
    box.SetRect({40, 40, 20, 20}, false);
    box.SetImage(cv::Mat(20, 20, CV_8UC3, cv::Scalar(255, 255, 255)));
    cv::Mat frame(50, 50, CV_8UC3, cv::Scalar(0, 0, 0));
    box.BurnIn(frame);
    EXPECT_EQ(cv::countNonZero(frame.reshape(1) == 255), 10 * 10 * 3);
}

// Builds a description of black, opaque text of size 24 aimed at the target (100, 100, 200, 100),
// whose centre is (200, 150); callers vary only the position.
WatermarkDescription Stamp(int position) {
    WatermarkDescription description;
    description.text = "Lumigrab";
    description.size = 24;
    description.colorRef = 0x000000;
    description.transparency = 0;
    description.position = position;
    description.target = {100, 100, 200, 100};
    return description;
}

TEST(WatermarkBoxTest, BoxIsTheTextCentredOnTheTarget) {
    CWaterMarkObject centred, corner;
    ASSERT_TRUE(centred.Configure(Stamp(4)));
    ASSERT_TRUE(corner.Configure(Stamp(0)));
    // With position 4 the box is the size of the text bitmap, centred on the target; position 0
    // adds 20 in each dimension.
    const cv::Size text = centred.TextBitmap().size();
    EXPECT_EQ(centred.GetRect().size(), text);
    EXPECT_EQ(corner.GetRect().size(), text + cv::Size(20, 20));
    const cv::Rect box = centred.GetRect();
    EXPECT_NEAR(box.x + box.width / 2.0, 200, 1);
    EXPECT_NEAR(box.y + box.height / 2.0, 150, 1);
}

TEST(WatermarkBoxTest, TurnedBoxHasTurnedCorners) {
    WatermarkDescription description = Stamp(4);
    description.angle = 90;
    CWaterMarkObject box;
    ASSERT_TRUE(box.Configure(description));
    const cv::Size text = box.TextBitmap().size();
    // A 90-degree angle swaps the box's width and height against the text bitmap, within a pixel.
    EXPECT_NEAR(box.GetRect().width, text.height, 1);
    EXPECT_NEAR(box.GetRect().height, text.width, 1);
}

TEST(WatermarkBoxTest, UnusableDescriptionsAreRefused) {
    CWaterMarkObject box;
    WatermarkDescription description = Stamp(4);
    description.text.clear();
    // Each unusable field is refused on its own: empty text, position 5 or -1, size 0, and
    // transparency 101.
    EXPECT_FALSE(box.Configure(description));
    for (auto broken : {Stamp(5), Stamp(-1)})
        EXPECT_FALSE(box.Configure(broken));
    description = Stamp(4);
    description.size = 0;
    EXPECT_FALSE(box.Configure(description));
    description = Stamp(4);
    description.transparency = 101;
    EXPECT_FALSE(box.Configure(description));
}

TEST(WatermarkBoxTest, DraggingMovesTheBoxAndTheDescription) {
    CWaterMarkObject box;
    ASSERT_TRUE(box.Configure(Stamp(4)));
    const cv::Rect before = box.GetRect();
    ASSERT_TRUE(box.Press({200, 150}, 1.0));
    // The drag of (30, -10) shifts both the box and the description's target, which goes from
    // (100, 100) to (130, 90).
    box.Drag({230, 140}, 1.0);
    box.Release({230, 140}, 1.0);
    EXPECT_EQ(box.GetRect(), before + cv::Point(30, -10));
    EXPECT_EQ(box.Description().target, cv::Rect(130, 90, 200, 100));
    EXPECT_FALSE(box.Press({0, 0}, 1.0));
}

TEST(WatermarkBoxTest, BurnInStampsTheTextAtTheBox) {
    CWaterMarkObject box;
    ASSERT_TRUE(box.Configure(Stamp(4)));
    cv::Mat frame(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
    box.BurnIn(frame);
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    // Dark pixels mark the stamped text. Their bounding rect must be non-empty and lie wholly
    // inside the box.
    const cv::Rect inked = cv::boundingRect(grey < 128);
    EXPECT_FALSE(inked.empty());
    EXPECT_EQ(inked & box.GetRect(), inked);
}

TEST(OverlaySetTest, PressGoesToThePictureInPictureFirst) {
    OverlaySet overlays;
    overlays.SetFrameSize({640, 480});
    // The crop box also covers (60, 60), yet the picture-in-picture box takes the press.
    overlays.CreateCropBox({0, 0, 200, 200}, false);
    overlays.SetPictureInPictureRect({50, 50, 100, 100});
    EXPECT_TRUE(overlays.LeftPress({60, 60}, 1.0));
    EXPECT_TRUE(overlays.PictureInPicture()->IsSelected());
    EXPECT_FALSE(overlays.CropBox()->IsSelected());
    // MouseMove returns true while a box is being dragged. (10, 5) moves the picture from (50, 50)
    // to (60, 55) and leaves the crop box as it was.
    EXPECT_TRUE(overlays.MouseMove({70, 65}, 1.0, true));
    overlays.LeftRelease({70, 65}, 1.0);
    cv::Rect rect;
    ASSERT_TRUE(overlays.GetPictureInPictureRect(rect));
    EXPECT_EQ(rect, cv::Rect(60, 55, 100, 100));
    ASSERT_TRUE(overlays.GetCropBoxRect(rect));
    EXPECT_EQ(rect, cv::Rect(0, 0, 200, 200));

    // Outside the picture: the crop box takes it and the picture is deselected.
    EXPECT_TRUE(overlays.LeftPress({190, 20}, 1.0));
    // (190, 20) lies right of the picture, which spans x 50 to 150, but inside the crop box.
    EXPECT_TRUE(overlays.CropBox()->IsSelected());
    EXPECT_FALSE(overlays.PictureInPicture()->IsSelected());
    // Nowhere: nobody takes it.
    EXPECT_FALSE(overlays.LeftPress({500, 400}, 1.0));
    // A press nobody takes leaves no active object, so moves are not consumed and the cursor is
    // the plain arrow.
    EXPECT_FALSE(overlays.HasActiveObject());
    EXPECT_FALSE(overlays.MouseMove({510, 400}, 1.0, true));
    EXPECT_EQ(overlays.Cursor(), OverlayCursor::Arrow);
}

TEST(OverlaySetTest, RightButtonRedrawsTheCropBox) {
    OverlaySet overlays;
    overlays.SetFrameSize({640, 480});
    overlays.RightPress({10, 10}, 1.0);
    EXPECT_EQ(overlays.CropBox(), nullptr);  // only with a crop box
    overlays.CreateCropBox({0, 0, 50, 50}, false);
    // A right press on an existing box discards its rect and starts a new one at the press point;
    // dragging from (100, 100) to (180, 150) gives 80 by 50.
    overlays.RightPress({100, 100}, 1.0);
    EXPECT_FALSE(overlays.CropBox()->IsDefined());
    overlays.MouseMove({180, 150}, 1.0, true);
    overlays.RightRelease({180, 150}, 1.0);
    cv::Rect rect;
    ASSERT_TRUE(overlays.GetCropBoxRect(rect));
    EXPECT_EQ(rect, cv::Rect(100, 100, 80, 50));
}

TEST(OverlaySetTest, NewCropBoxIsDrawnWithTheLeftButton) {
    OverlaySet overlays;
    overlays.SetFrameSize({640, 480});
    overlays.CreateCropBox();
    EXPECT_EQ(overlays.Cursor(), OverlayCursor::Cross);
    EXPECT_TRUE(overlays.MouseMove({5, 5}, 1.0, false));  // no panning while drawing
    // At scale 0.5 the points map as in FrameFromDisplay: 20 and 30 give 41 and 61, and 120 and
    // 130 give 241 and 261, so the box is 200 by 200.
    EXPECT_TRUE(overlays.LeftPress({20, 30}, 0.5));
    overlays.MouseMove({120, 130}, 0.5, true);
    overlays.LeftRelease({120, 130}, 0.5);
    cv::Rect rect;
    ASSERT_TRUE(overlays.GetCropBoxRect(rect));
    EXPECT_EQ(rect, cv::Rect(41, 61, 200, 200));
    overlays.DeselectCropBox();
    EXPECT_FALSE(overlays.CropBox()->IsSelected());
}

TEST(OverlaySetTest, RemovingTheActiveObjectLeavesNoDanglingTarget) {
    OverlaySet overlays;
    overlays.SetPictureInPictureRect({0, 0, 50, 50});
    ASSERT_TRUE(overlays.LeftPress({10, 10}, 1.0));
    // Removing the box that holds the press must also clear the set's active object, so later
    // moves are not sent to it.
    overlays.RemovePictureInPicture();
    EXPECT_FALSE(overlays.HasActiveObject());
    EXPECT_FALSE(overlays.MouseMove({20, 20}, 1.0, true));
}

TEST(OverlaySetTest, BurnInSnapshotDrawsPictureThenWatermark) {
    OverlaySet overlays;
    overlays.SetPictureInPictureRect({0, 0, 400, 300});
    overlays.SetPictureInPictureImage(cv::Mat(30, 40, CV_8UC3, cv::Scalar(255, 255, 255)));
    ASSERT_TRUE(overlays.SetWatermark(Stamp(4)));
    const BurnInLayers layers = overlays.BurnInSnapshot();
    overlays.RemoveWatermark();  // the snapshot keeps its own copies
    cv::Mat frame(300, 400, CV_8UC3, cv::Scalar(0, 0, 255));
    // Layers apply the picture first and the watermark second, so dark text lands on the white
    // picture. (5, 5) shows the stretched picture covering the red corner.
    layers.Apply(frame);
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    EXPECT_GT(cv::countNonZero(grey < 128), 0);                      // black text over the picture
    EXPECT_EQ(frame.at<cv::Vec3b>(5, 5), cv::Vec3b(255, 255, 255));  // the white picture
    WatermarkDescription description;
    EXPECT_FALSE(overlays.GetWatermark(description));
}

}  // namespace
}  // namespace lumigrab
