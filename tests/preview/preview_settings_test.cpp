/*
 * Checks CShowVideoPro's settings against a RecordingDisplay that logs what reaches the window.
 * The tests cover margins rounded to multiples of four and applied to rects, rotation in quarter
 * turns that reaches the display as relative turns and carries the crop box along, the switch
 * between outline detection and the crop box, the picture-in-picture rect, and forwarded display
 * calls. The fixture creates the preview on the display before each test and stops the test if
 * that fails. DecodeRateLimiter is checked on its own with hand-made time points.
 */
#include "preview/DecodeRateLimiter.h"
#include "preview/PreviewTestSupport.h"

#include <gtest/gtest.h>

namespace lumigrab {
namespace {

using testing::RecordingDisplay;

// Outline finder given to the preview; it reports no outlines for any image or parameters.
std::vector<cv::RotatedRect> NoOutlines(const cv::Mat&, int, float) {
    return {};
}

class PreviewSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(preview_.Create(&display_, {0, 0, 100, 100})); }

    RecordingDisplay display_;
    CShowVideoPro preview_{NoOutlines};
};

TEST_F(PreviewSettingsTest, MarginsRoundToMultiplesOfFour) {
    struct {
        int value, stored;
    } cases[] = {{0, 0}, {1, 0}, {2, 4},   {5, 4},   {6, 8},
                 {7, 8}, {8, 8}, {10, 12}, {-1, -1}, {-7, -1}};
    // Values round to the nearest multiple of four, with ties going up (2 to 4, 6 to 8, 10 to 12).
    // Any negative value is stored as -1.
    for (const auto& c : cases) {
        preview_.SetMargins(c.value, c.value, c.value, c.value);
        const PreviewMargins m = preview_.Margins();
        EXPECT_EQ(m.left, c.stored) << c.value;
        EXPECT_EQ(m.bottom, c.stored) << c.value;
    }
    // Each side rounds on its own: 5, 6, 7 and 8 give 4, 8, 8 and 8.
    preview_.SetMargins(5, 6, 7, 8);
    const PreviewMargins m = preview_.Margins();
    EXPECT_EQ((std::array{m.left, m.top, m.right, m.bottom}), (std::array{4, 8, 8, 8}));
}

TEST_F(PreviewSettingsTest, MarginsShrinkARectangleUnlessOneIsNegativeOrNothingIsLeft) {
    const cv::Rect frame(0, 0, 100, 80);
    EXPECT_EQ(preview_.ApplyMargins(frame), frame);  // initially -1: none
    preview_.SetMargins(4, 8, 12, 16);
    // x and y move in by left and top; the width is 100 - 4 - 12 = 84 and the height 80 - 8 - 16 =
    // 56.
    EXPECT_EQ(preview_.ApplyMargins(frame), cv::Rect(4, 8, 84, 56));
    // Here the width would be 16 - 16 = 0, so the rect comes back unchanged.
    EXPECT_EQ(preview_.ApplyMargins(cv::Rect(10, 10, 16, 24)), cv::Rect(10, 10, 16, 24));
    preview_.SetMargins(4, 8, -1, 16);
    EXPECT_EQ(preview_.ApplyMargins(frame), frame);
}

TEST_F(PreviewSettingsTest, RotationAcceptsQuarterTurnsOnly) {
    // 45 is refused and leaves 0; 450 wraps to 90, and -90 to 270.
    EXPECT_FALSE(preview_.SetRotation(45));
    EXPECT_EQ(preview_.Rotation(), 0);
    EXPECT_TRUE(preview_.SetRotation(450));
    EXPECT_EQ(preview_.Rotation(), 90);
    EXPECT_TRUE(preview_.SetRotation(-90));
    EXPECT_EQ(preview_.Rotation(), 270);
}

TEST_F(PreviewSettingsTest, SameRotationTwiceTurnsTheDisplayOnce) {
    EXPECT_TRUE(preview_.SetRotation(90));
    EXPECT_TRUE(preview_.SetRotation(90));
    EXPECT_TRUE(preview_.SetRotation(0));
    EXPECT_TRUE(preview_.SetRotation(180));
    // The display gets the change from the previous rotation: 90, nothing for the repeat, 270 to
    // come back to 0, then 180.
    EXPECT_EQ(display_.Rotations(), (std::vector<int>{90, 270, 180}));
}

TEST_F(PreviewSettingsTest, RotationTurnsTheCropBoxWithTheFrame) {
    preview_.Overlays()->SetFrameSize({1000, 800});
    preview_.SetCropBox({100, 50, 200, 100}, false);
    preview_.SetRotation(90);
    cv::Rect box;
    ASSERT_TRUE(preview_.GetCropBoxRect(box));
    // (100, 50) -> (749, 100), (300, 150) -> (649, 300)
    EXPECT_EQ(box, cv::Rect(649, 100, 100, 200));
    // The overlays' frame size swaps with the quarter turn.
    EXPECT_EQ(preview_.Overlays()->FrameSize(), cv::Size(800, 1000));
}

TEST_F(PreviewSettingsTest, OutlineDetectionRemovesTheCropBoxAndCropBoxSwitchesDetectionOff) {
    preview_.SetCropBox({-5, -6, 50, 40}, true);
    cv::Rect box;
    ASSERT_TRUE(preview_.GetCropBoxRect(box));
    EXPECT_EQ(box, cv::Rect(0, 0, 45, 34));  // left and top raised to 0, right and bottom kept
    EXPECT_TRUE(preview_.Overlays()->CropBox()->KeepsAspect());

    preview_.SetOutlineDetection(true, 1, 0.05f);
    EXPECT_TRUE(preview_.IsOutlineDetectionOn());
    EXPECT_FALSE(preview_.GetCropBoxRect(box));
    EXPECT_EQ(preview_.Overlays()->CropBox(), nullptr);

    // Showing the crop box switches detection off and creates an undrawn box, so there is no rect
    // until one is drawn.
    preview_.ShowCropBox(true);
    EXPECT_FALSE(preview_.IsOutlineDetectionOn());
    ASSERT_NE(preview_.Overlays()->CropBox(), nullptr);
    EXPECT_FALSE(preview_.Overlays()->CropBox()->IsDefined());  // waiting to be drawn
    EXPECT_FALSE(preview_.GetCropBoxRect(box));

    preview_.ShowCropBox(false);
    EXPECT_EQ(preview_.Overlays()->CropBox(), nullptr);
}

TEST_F(PreviewSettingsTest, PictureInPictureBoxLifecycle) {
    cv::Rect rect;
    EXPECT_FALSE(preview_.GetPictureInPictureRect(rect));
    preview_.SetPictureInPictureRect({0, 0, 320, 240});
    ASSERT_TRUE(preview_.GetPictureInPictureRect(rect));
    EXPECT_EQ(rect, cv::Rect(0, 0, 320, 240));
    preview_.SetPictureInPictureRect({400, 300, -100, -50});  // given right to left
    ASSERT_TRUE(preview_.GetPictureInPictureRect(rect));
    // A negative width and height are measured back from the given corner: (400, 300) less 100 and
    // 50 is (300, 250).
    EXPECT_EQ(rect, cv::Rect(300, 250, 100, 50));
    preview_.RemovePictureInPicture();
    EXPECT_FALSE(preview_.GetPictureInPictureRect(rect));
}

TEST_F(PreviewSettingsTest, DisplayOperationsAreForwarded) {
    preview_.Show(true);
    preview_.Move({5, 6, 70, 80});
    preview_.Zoom(true);
    preview_.Zoom(false);
    preview_.AllowMouseInteraction(false);
    // The matrix value reaches the display unchanged.
    preview_.ShowMatrix(cv::Mat(3, 4, CV_8UC3), (3 << 16) | 4);
    EXPECT_TRUE(display_.visible_);
    EXPECT_EQ(display_.moves_, std::vector<cv::Rect>{cv::Rect(5, 6, 70, 80)});
    EXPECT_EQ(preview_.WindowRect(), cv::Rect(5, 6, 70, 80));
    EXPECT_EQ(display_.zooms_, (std::vector<bool>{true, false}));
    EXPECT_FALSE(display_.mouseAllowed_);
    EXPECT_EQ(display_.matrixValue_, (3 << 16) | 4);
    EXPECT_EQ(preview_.GetWindow(), &display_);
    // After Destroy the preview no longer refers to the display.
    preview_.Destroy();
    EXPECT_EQ(preview_.GetWindow(), nullptr);
}

// Frames arriving every 40 ms with a limit of 10 per second are decoded every third one, at
// least 100 ms apart.
TEST(DecodeRateLimiterTest, LimitSkipsFramesInsideTheInterval) {
    using std::chrono::milliseconds;
    const DecodeRateLimiter::Clock::time_point start{};
    DecodeRateLimiter limiter;
    limiter.SetLimit(10);
    std::vector<int> decoded;
    for (int t = 0; t <= 480; t += 40) {
        // Frames at 0 and 120 pass, while 40 and 80 fall within 100 ms of 0. The next frame after
        // 120 must come at 220 or later, so 240 passes.
        if (limiter.Admit(start + milliseconds(t)))
            decoded.push_back(t);
    }
    EXPECT_EQ(decoded, (std::vector<int>{0, 120, 240, 360, 480}));
}

TEST(DecodeRateLimiterTest, LimitBelowOneDecodesEverything) {
    // A limit of zero or below admits every frame, even frames 1 ms apart.
    for (int limit : {0, -1}) {
        DecodeRateLimiter limiter;
        limiter.SetLimit(limit);
        int decoded = 0;
        for (int t = 0; t < 10; ++t) {
            decoded += limiter.Admit(DecodeRateLimiter::Clock::time_point{} +
                                     std::chrono::milliseconds(t));
        }
        EXPECT_EQ(decoded, 10) << limit;
    }
}

TEST(DecodeRateLimiterTest, IntervalUsesIntegerMilliseconds) {
    // 1000 / 3 = 333 ms: a frame exactly 333 ms after the last one passes.
    DecodeRateLimiter limiter;
    limiter.SetLimit(3);
    const auto start = DecodeRateLimiter::Clock::time_point{};
    EXPECT_TRUE(limiter.Admit(start));
    EXPECT_FALSE(limiter.Admit(start + std::chrono::milliseconds(332)));
    EXPECT_TRUE(limiter.Admit(start + std::chrono::milliseconds(333)));
}

}  // namespace
}  // namespace lumigrab
