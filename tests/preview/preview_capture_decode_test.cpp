// Captures from a compressed stream: the preview shows the fast decode, while the current frame
// and the other requests captures are saved from carry the accurate decode of the same data,
// cut by the margins and turned as shown.
#include "camera/frame/FrameTurn.h"
#include "camera/frame/JpegDecoder.h"
#include "preview/PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace lumigrab {
namespace {

using testing::Deliver;
using testing::Jpeg;
using testing::RecordingDisplay;
using testing::SameImage;

std::vector<cv::RotatedRect> NoOutlines(const cv::Mat&, int, float) {
    return {};
}

// Fine detail at a camera's high quality, where the two transforms differ most.
cv::Mat Detail(int width, int height) {
    cv::Mat picture(height, width, CV_8UC3);
    cv::RNG(3).fill(picture, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(picture, picture, {3, 3}, 0.7);
    return picture;
}

class PreviewCaptureDecodeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(preview_.Create(&display_, {0, 0, 320, 240})); }
    void TearDown() override { preview_.Destroy(); }

    // Shows the JPEG and returns what the display received.
    cv::Mat Show(const std::vector<uint8_t>& jpeg, int width, int height) {
        const size_t shown = display_.FrameCount();
        EXPECT_TRUE(Deliver(*preview_.InputSlot(CShowVideoPro::kMainSlot), jpeg, width, height,
                            kSubtypeMJPG));
        EXPECT_TRUE(display_.WaitForFrames(shown + 1));
        return display_.LastFrame();
    }

    RecordingDisplay display_;
    CShowVideoPro preview_{NoOutlines};
};

TEST_F(PreviewCaptureDecodeTest, CapturesTakeTheAccurateDecodeWhileTheDisplayShowsTheFastOne) {
    const std::vector<uint8_t> jpeg = Jpeg(Detail(96, 64), 95);
    const cv::Mat accurate = DecodeJpegFrame(jpeg.data(), jpeg.size());
    const cv::Mat fast = testing::PreviewDecode(jpeg);
    ASSERT_GT(cv::norm(accurate, fast, cv::NORM_INF), 2);

    EXPECT_TRUE(SameImage(Show(jpeg, 96, 64), fast));
    cv::Mat current, bitmap;
    preview_.GetCurrentFrame(current);
    EXPECT_TRUE(SameImage(current, accurate));
    // Asked again for the same frame: the same pixels.
    preview_.GetCurrentFrame(current);
    EXPECT_TRUE(SameImage(current, accurate));
    preview_.GetFrameAsBitmap(bitmap);
    EXPECT_TRUE(SameImage(bitmap, accurate));
    std::vector<cv::Mat> cropped;
    preview_.GetCroppedFrames(cropped);
    ASSERT_EQ(cropped.size(), 1u);
    EXPECT_TRUE(SameImage(cropped[0], accurate));
    // Video frames keep the shown decode.
    preview_.SetRecording(true);
    ASSERT_TRUE(preview_.GetRecordingFrame(bitmap));
    EXPECT_TRUE(SameImage(bitmap, fast));
}

TEST_F(PreviewCaptureDecodeTest, AccurateFrameIsCutByTheMarginsAndTurned) {
    const std::vector<uint8_t> jpeg = Jpeg(Detail(96, 64), 95);
    const cv::Mat accurate = DecodeJpegFrame(jpeg.data(), jpeg.size());
    preview_.SetMargins(8, 4, 12, 16);
    ASSERT_TRUE(preview_.SetRotation(90));
    const cv::Mat shown = Show(jpeg, 96, 64);
    cv::Mat current;
    preview_.GetCurrentFrame(current);
    const cv::Mat expected = TurnClockwise(accurate(cv::Rect(8, 4, 96 - 8 - 12, 64 - 4 - 16)), 90);
    EXPECT_EQ(shown.size(), expected.size());
    EXPECT_TRUE(SameImage(current, expected));
}

TEST_F(PreviewCaptureDecodeTest, GreyJpegIsCapturedInThreeChannels) {
    cv::Mat grey;
    cv::cvtColor(Detail(48, 32), grey, cv::COLOR_BGR2GRAY);
    const std::vector<uint8_t> jpeg = Jpeg(grey, 95);
    Show(jpeg, 48, 32);
    cv::Mat current, expected;
    preview_.GetCurrentFrame(current);
    cv::cvtColor(DecodeJpegFrame(jpeg.data(), jpeg.size()), expected, cv::COLOR_GRAY2BGR);
    EXPECT_TRUE(SameImage(current, expected));
}

TEST_F(PreviewCaptureDecodeTest, UncompressedFrameAfterAJpegIsTakenAsShown) {
    const std::vector<uint8_t> jpeg = Jpeg(Detail(40, 30), 95);
    Show(jpeg, 40, 30);
    const cv::Mat picture = testing::Gradient(40, 30);
    const size_t shown = display_.FrameCount();
    ASSERT_TRUE(Deliver(*preview_.InputSlot(CShowVideoPro::kMainSlot), testing::Packed(picture), 40,
                        30, kSubtypeDecodedBGR));
    ASSERT_TRUE(display_.WaitForFrames(shown + 1));
    cv::Mat current;
    preview_.GetCurrentFrame(current);
    EXPECT_TRUE(SameImage(current, picture));
}

}  // namespace
}  // namespace lumigrab
