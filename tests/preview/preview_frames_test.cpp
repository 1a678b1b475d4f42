/*
 * Tests the preview's frame path from input slot to display and to the frame requests. Each test
 * writes raw bytes of one media subtype into the main or picture-in-picture slot, waits on the
 * recording display's frame or overlay-change counter, then compares what GetCurrentFrame,
 * GetFrameAsBitmap, GetCroppedFrames or GetRecordingFrame return with the expected image. The
 * fixture creates the preview on a display and a 320 x 240 rectangle before each test and destroys
 * it afterwards. Its detection callback finds nothing, so only decoding, margins, turning and
 * overlays shape the frames compared here.
 */
#include "camera/frame/Yuy2Conversion.h"
#include "preview/PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace lumigrab {
namespace {

using testing::BottomUp;
using testing::Deliver;
using testing::DeliverAndWaitConsumed;
using testing::Gradient;
using testing::Jpeg;
using testing::Packed;
using testing::RecordingDisplay;
using testing::SameImage;
using testing::WaitUntil;

// Detection that always answers with no outlines, so no outline is drawn over the frames the tests
// compare.
std::vector<cv::RotatedRect> NoOutlines(const cv::Mat&, int, float) {
    return {};
}

class PreviewFramesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(preview_.Create(&display_, {0, 0, 320, 240})); }
    void TearDown() override { preview_.Destroy(); }

    // Dereferences the slot pointer without a check; the fixture only calls these between Create
    // and Destroy.
    FrameSlot& Main() { return *preview_.InputSlot(CShowVideoPro::kMainSlot); }
    FrameSlot& Picture() { return *preview_.InputSlot(CShowVideoPro::kPictureInPictureSlot); }

    // Delivers a frame to the main slot and waits until the display shows it.
    cv::Mat Show(const std::vector<uint8_t>& data, int width, int height,
                 const MediaSubtype& subtype) {
        // The count is read before delivery so that waiting for shown + 1 waits for this frame,
        // not for one the display already had.
        const size_t shown = display_.FrameCount();
        EXPECT_TRUE(Deliver(Main(), data, width, height, subtype));
        EXPECT_TRUE(display_.WaitForFrames(shown + 1));
        cv::Mat current;
        preview_.GetCurrentFrame(current);
        return current;
    }

    RecordingDisplay display_;
    CShowVideoPro preview_{NoOutlines};
};

// Each output starts as a non-empty 2 x 2 matrix or a three-element vector, so an empty result
// shows that the request cleared it rather than leaving it as it was.
TEST_F(PreviewFramesTest, RequestsBeforeTheFirstFrameAreEmpty) {
    cv::Mat frame(2, 2, CV_8UC3);
    preview_.GetCurrentFrame(frame);
    EXPECT_TRUE(frame.empty());
    frame.create(2, 2, CV_8UC3);
    preview_.GetPictureInPictureFrame(frame);
    EXPECT_TRUE(frame.empty());
    frame.create(2, 2, CV_8UC3);
    preview_.GetFrameAsBitmap(frame);
    EXPECT_TRUE(frame.empty());
    std::vector<cv::Mat> cropped(3);
    preview_.GetCroppedFrames(cropped);
    EXPECT_TRUE(cropped.empty());
}

// RGB24 arrives bottom-up and must come out top-down; the JPEG is checked against the display's
// fast decode, because a lossy decode cannot equal the gradient exactly.
TEST_F(PreviewFramesTest, EachSubtypeBecomesTheSameTopDownBgrFrame) {
    const cv::Mat picture = Gradient(64, 48);
    EXPECT_TRUE(SameImage(Show(Packed(picture), 64, 48, kSubtypeDecodedBGR), picture));
    EXPECT_TRUE(SameImage(Show(BottomUp(picture), 64, 48, kSubtypeRGB24), picture));

    const std::vector<uint8_t> jpeg = Jpeg(picture);
    Show(jpeg, 64, 48, kSubtypeMJPG);
    EXPECT_TRUE(SameImage(display_.LastFrame(), testing::PreviewDecode(jpeg)));

    // YUY2 takes two bytes per pixel, so 64 x 48 needs 6144 bytes; each byte is i * 13 cut to 8
    // bits, for example i = 20 gives 260, stored as 4.
    std::vector<uint8_t> yuy2(64 * 48 * 2);
    for (size_t i = 0; i < yuy2.size(); ++i)
        yuy2[i] = static_cast<uint8_t>(i * 13);
    EXPECT_TRUE(
        SameImage(Show(yuy2, 64, 48, kSubtypeYUY2), Yuy2ToBgr(yuy2.data(), yuy2.size(), 64, 48)));
}

// A grey JPEG decodes to one channel; the current frame must still be CV_8UC3, and equal blue and
// red channels show the grey value was spread to all three.
TEST_F(PreviewFramesTest, GreyJpegIsShownInThreeChannels) {
    cv::Mat grey;
    cv::cvtColor(Gradient(32, 16), grey, cv::COLOR_BGR2GRAY);
    const cv::Mat current = Show(Jpeg(grey), 32, 16, kSubtypeMJPG);
    ASSERT_EQ(current.type(), CV_8UC3);
    std::vector<cv::Mat> channels;
    cv::split(current, channels);
    EXPECT_TRUE(SameImage(channels[0], channels[2]));
}

// Zeroing the returned matrix must not reach the stored frame, so a second request still gives the
// gradient.
TEST_F(PreviewFramesTest, CurrentFrameIsACopy) {
    const cv::Mat picture = Gradient(16, 8);
    cv::Mat first = Show(Packed(picture), 16, 8, kSubtypeDecodedBGR);
    first.setTo(cv::Scalar::all(0));
    cv::Mat second;
    preview_.GetCurrentFrame(second);
    EXPECT_TRUE(SameImage(second, picture));
}

// Every kind of bad input is dropped: nothing new is shown and the last frame stays.
TEST_F(PreviewFramesTest, BadFramesAreDroppedAndTheLastFrameStays) {
    const cv::Mat picture = Gradient(40, 30);
    Show(Packed(picture), 40, 30, kSubtypeDecodedBGR);
    const size_t shown = display_.FrameCount();

    const std::vector<uint8_t> jpeg = Jpeg(picture);
    const std::vector<uint8_t> truncated(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
    // A frame header whose sample precision no 8-bit decoder handles.
    std::vector<uint8_t> corrupt = jpeg;
    // Stops at the first 0xFF 0xC0 pair and writes four bytes on, past the two marker bytes and
    // the two length bytes; the i + 4 bound keeps that write inside the buffer.
    for (size_t i = 0; i + 4 < corrupt.size(); ++i) {
        if (corrupt[i] == 0xFF && corrupt[i + 1] == 0xC0) {
            corrupt[i + 4] = 12;
            break;
        }
    }
    const std::vector<uint8_t> cmyk = testing::CmykJpeg(16, 8);
    const std::vector<uint8_t> packed = Packed(picture);
    // Sizes are exact: a 40 x 30 YUY2 frame needs 2400 bytes, so 2399 and 2402 both fail, and the
    // 3600-byte packed picture is 120 bytes short for height 31 and 120 bytes over for height 29.
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        int width, height;
        MediaSubtype subtype;
    } cases[] = {
        {"truncated JPEG", truncated, 40, 30, kSubtypeMJPG},
        {"corrupt JPEG", corrupt, 40, 30, kSubtypeMJPG},
        {"CMYK JPEG", cmyk, 16, 8, kSubtypeMJPG},
        {"YUY2 one byte short", std::vector<uint8_t>(40 * 30 * 2 - 1, 128), 40, 30, kSubtypeYUY2},
        {"YUY2 too long", std::vector<uint8_t>(40 * 30 * 2 + 2, 128), 40, 30, kSubtypeYUY2},
        {"YUY2 zero width", std::vector<uint8_t>(16, 128), 0, 8, kSubtypeYUY2},
        {"BGR negative height", packed, 40, -30, kSubtypeDecodedBGR},
        {"BGR shorter than its size", packed, 40, 31, kSubtypeDecodedBGR},
        {"RGB24 longer than its size", packed, 40, 29, kSubtypeRGB24},
        {"unknown subtype", packed, 40, 30, MediaSubtype{1, 2, 3, {}}},
    };
    for (const Case& c : cases) {
        // A dropped frame never reaches the display, so the helper waits until the slot has taken
        // the data; the frame count must then still equal shown.
        ASSERT_TRUE(DeliverAndWaitConsumed(Main(), c.data, c.width, c.height, c.subtype)) << c.name;
        EXPECT_EQ(display_.FrameCount(), shown) << c.name;
        cv::Mat current;
        preview_.GetCurrentFrame(current);
        EXPECT_TRUE(SameImage(current, picture)) << c.name;
    }
    // The preview goes on with good frames afterwards.
    Show(jpeg, 40, 30, kSubtypeMJPG);
    EXPECT_TRUE(SameImage(display_.LastFrame(), testing::PreviewDecode(jpeg)));
}

// The size changes from 96 x 64 to 24 x 20 and back; the overlays must follow the last frame's
// size.
TEST_F(PreviewFramesTest, FrameSizeChangeMidStream) {
    const cv::Mat large = Gradient(96, 64), small = Gradient(24, 20);
    EXPECT_EQ(Show(Jpeg(large), 96, 64, kSubtypeMJPG).size(), large.size());
    EXPECT_TRUE(SameImage(Show(Packed(small), 24, 20, kSubtypeDecodedBGR), small));
    EXPECT_TRUE(SameImage(Show(Packed(large), 96, 64, kSubtypeDecodedBGR), large));
    EXPECT_EQ(preview_.Overlays()->FrameSize(), large.size());
}

// The margins are left, top, right and bottom, so 64 x 48 is cut to 48 x 40 at (4, 8) and only
// then turned clockwise to 40 x 48.
TEST_F(PreviewFramesTest, MarginsAreCutBeforeTheTurn) {
    const cv::Mat picture = Gradient(64, 48);
    preview_.SetMargins(4, 8, 12, 0);
    preview_.SetRotation(90);
    const cv::Mat current = Show(Packed(picture), 64, 48, kSubtypeDecodedBGR);
    cv::Mat expected;
    cv::rotate(picture(cv::Rect(4, 8, 64 - 4 - 12, 48 - 8)), expected, cv::ROTATE_90_CLOCKWISE);
    EXPECT_TRUE(SameImage(current, expected));
}

// Left and right margins of 8 on a 16-pixel-wide frame leave no width; the frame is then shown
// uncut instead of empty.
TEST_F(PreviewFramesTest, MarginsLargerThanTheFrameLeaveItWhole) {
    const cv::Mat picture = Gradient(16, 16);
    preview_.SetMargins(8, 0, 8, 0);
    EXPECT_TRUE(SameImage(Show(Packed(picture), 16, 16, kSubtypeDecodedBGR), picture));
}

// A picture-in-picture frame changes only the overlay, so the test waits on overlay changes and
// expects the main view's frame count to stay 0.
TEST_F(PreviewFramesTest, PictureInPictureFramesReachTheBoxAndTheFrame) {
    preview_.SetPictureInPictureRect({10, 10, 20, 15});
    const int changes = display_.OverlayChanges();
    const cv::Mat portrait = Gradient(30, 20);
    ASSERT_TRUE(Deliver(Picture(), Packed(portrait), 30, 20, kSubtypeDecodedBGR));
    ASSERT_TRUE(display_.WaitForOverlayChanges(changes + 1));
    cv::Mat picture;
    preview_.GetPictureInPictureFrame(picture);
    EXPECT_TRUE(SameImage(picture, portrait));
    EXPECT_TRUE(SameImage(preview_.Overlays()->PictureInPicture()->Image(), portrait));
    EXPECT_EQ(display_.FrameCount(), 0u);  // the main view did not change
}

// The red 10 x 8 box at (5, 5) covers columns 5 to 14 and rows 5 to 12, so row 8, column 9 is
// inside it and row 30, column 40 is on the bare grey page.
TEST_F(PreviewFramesTest, FrameAsBitmapBurnsInThePictureInPicture) {
    const cv::Mat page(40, 60, CV_8UC3, cv::Scalar(200, 200, 200));
    Show(Packed(page), 60, 40, kSubtypeDecodedBGR);
    preview_.SetPictureInPictureRect({5, 5, 10, 8});
    const int changes = display_.OverlayChanges();
    const cv::Mat portrait(8, 10, CV_8UC3, cv::Scalar(0, 0, 255));
    ASSERT_TRUE(Deliver(Picture(), Packed(portrait), 10, 8, kSubtypeDecodedBGR));
    ASSERT_TRUE(display_.WaitForOverlayChanges(changes + 1));

    cv::Mat bitmap;
    preview_.GetFrameAsBitmap(bitmap);
    ASSERT_EQ(bitmap.size(), page.size());
    EXPECT_EQ(bitmap.at<cv::Vec3b>(8, 9), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(bitmap.at<cv::Vec3b>(30, 40), cv::Vec3b(200, 200, 200));
    cv::Mat current;
    preview_.GetCurrentFrame(current);
    EXPECT_TRUE(SameImage(current, page));  // the current frame itself stays clean
}

// Before SetRecording(true) the request returns false and leaves the output empty, although a
// frame is already shown.
TEST_F(PreviewFramesTest, RecordingFrameOnlyWhileRecording) {
    const cv::Mat page = Gradient(20, 10);
    Show(Packed(page), 20, 10, kSubtypeDecodedBGR);
    cv::Mat frame;
    EXPECT_FALSE(preview_.GetRecordingFrame(frame));
    EXPECT_TRUE(frame.empty());
    preview_.SetRecording(true);
    EXPECT_TRUE(preview_.GetRecordingFrame(frame));
    EXPECT_TRUE(SameImage(frame, page));
}

// With no display there is no frame counter to wait on, so the test polls GetCurrentFrame; a
// second Create fails while created, and a second Destroy must be harmless.
TEST(PreviewLifecycleTest, HeadlessPreviewKeepsFramesAndStopsCleanly) {
    CShowVideoPro preview(NoOutlines);
    ASSERT_TRUE(preview.Create(nullptr, {}));
    EXPECT_FALSE(preview.Create(nullptr, {}));
    const cv::Mat picture = Gradient(8, 8);
    FrameSlot& slot = *preview.InputSlot(CShowVideoPro::kMainSlot);
    ASSERT_TRUE(Deliver(slot, Packed(picture), 8, 8, kSubtypeDecodedBGR));
    cv::Mat current;
    ASSERT_TRUE(WaitUntil([&] {
        preview.GetCurrentFrame(current);
        return !current.empty();
    }));
    EXPECT_TRUE(SameImage(current, picture));
    preview.Destroy();
    preview.Destroy();
    EXPECT_EQ(preview.InputSlot(2), nullptr);
}

}  // namespace
}  // namespace lumigrab
