/*
 * Tests the synthetic imagery the demo camera is built from. Code128 symbols are checked for their
 * module counts, for the input they refuse, and for whether ZBar reads a drawn symbol back. Desk
 * scenes must come out the same for the same seed and page, change when either one changes, carry
 * codes that can be read, show a bright turned page, and be empty for sizes that are not positive.
 * Sensor noise must repeat for a given frame number and differ between frame numbers.
 */
#include "camera/Code128.h"
#include "camera/DeskScene.h"
#include "camera/SensorNoise.h"

#include "ZbarReader.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <numeric>

namespace lumigrab {
namespace {

// Small enough to stay quick under the sanitizers, large enough for the codes to read.
const cv::Size kSceneSize(1600, 1200);

// Adds up the bar and space widths, which gives the symbol's length in modules.
int Modules(const std::vector<int>& widths) {
    return std::accumulate(widths.begin(), widths.end(), 0);
}

// Each printable ASCII character from 32 to 126 must give 3 * 11 + 13 = 46 modules.
TEST(Code128, EverySymbolTakesElevenModulesAndTheStopThirteen) {
    for (int c = 32; c <= 126; ++c) {
        const std::string text(1, static_cast<char>(c));
        // Start, one character, check character: eleven modules each; stop: thirteen.
        EXPECT_EQ(Modules(EncodeCode128B(text)), 3 * 11 + 13) << "character " << c;
    }
}

// The empty string, control characters such as a tab, and bytes above 127 all give an empty list
// of widths.
TEST(Code128, RefusesTextItCannotEncode) {
    EXPECT_TRUE(EncodeCode128B("").empty());
    EXPECT_TRUE(EncodeCode128B("tab\there").empty());
    EXPECT_TRUE(EncodeCode128B("\xE4\xB8\xAD").empty());
}

TEST(Code128, DrawnSymbolIsReadBackByZbar) {
    const std::string text = "Lumigrab-128 {ok}";
    cv::Mat canvas(200, 700, CV_8UC3, cv::Scalar::all(255));
    ASSERT_TRUE(DrawCode128B(canvas, {10, 20, 680, 160}, text));
    EXPECT_TRUE(test::Contains(test::ReadCodes(canvas), "CODE-128", text));
}

// The text has 25 characters, so the symbol needs 11 * (25 + 2) + 13 = 310 modules, well over the
// 60 pixels available.
TEST(Code128, TooNarrowAreaIsRefused) {
    cv::Mat canvas(50, 60, CV_8UC3, cv::Scalar::all(255));
    EXPECT_FALSE(DrawCode128B(canvas, {0, 0, 60, 50}, "TOO LONG FOR SIXTY PIXELS"));
}

TEST(DeskScene, SameSeedAndPageGiveTheSamePicture) {
    const DeskScene first = RenderDeskScene({7, 2, kSceneSize});
    const DeskScene second = RenderDeskScene({7, 2, kSceneSize});
    ASSERT_EQ(first.picture.size(), kSceneSize);
    EXPECT_EQ(cv::norm(first.picture, second.picture, cv::NORM_INF), 0.0);
    EXPECT_EQ(first.pageCorners, second.pageCorners);
}

// A nonzero L1 distance means at least one pixel differs.
TEST(DeskScene, OtherSeedOrPageGiveAnotherPicture) {
    const DeskScene base = RenderDeskScene({7, 2, kSceneSize});
    EXPECT_GT(cv::norm(base.picture, RenderDeskScene({8, 2, kSceneSize}).picture, cv::NORM_L1), 0);
    EXPECT_GT(cv::norm(base.picture, RenderDeskScene({7, 3, kSceneSize}).picture, cv::NORM_L1), 0);
}

TEST(DeskScene, PageCodesReadBackFromTheTurnedPage) {
    const DeskScene scene = RenderDeskScene({3, 4, kSceneSize});
    const std::vector<test::ReadCode> codes = test::ReadCodes(scene.picture);
    EXPECT_TRUE(test::Contains(codes, "CODE-128", DemoPageBarcodeText(3, 4)));
    EXPECT_TRUE(test::Contains(codes, "QR-Code", DemoPageQrText(3, 4)));
}

// The mask is filled inside the page corners and ~pageMask covers everything else, so the page's
// mean grey must exceed the plate's by more than 80.
TEST(DeskScene, PageIsBrighterThanThePlateAndTurned) {
    const DeskScene scene = RenderDeskScene({5, 0, kSceneSize});
    std::vector<cv::Point> corners(scene.pageCorners.begin(), scene.pageCorners.end());
    cv::Mat pageMask = cv::Mat::zeros(kSceneSize, CV_8U);
    cv::fillConvexPoly(pageMask, corners, 255);
    cv::Mat gray;
    cv::cvtColor(scene.picture, gray, cv::COLOR_BGR2GRAY);
    EXPECT_GT(cv::mean(gray, pageMask)[0], cv::mean(gray, ~pageMask)[0] + 80);
    // Not square to the frame: the top edge rises or falls by at least one degree.
    const cv::Point2f top = scene.pageCorners[1] - scene.pageCorners[0];
    // The threshold is tan(0.9°), about 0.0157, a little below one degree so that rounding cannot
    // make a turned page fail.
    EXPECT_GT(std::abs(top.y / top.x), std::tan(0.9 * CV_PI / 180));
}

// With kEmptyPlate the page corners stay at the origin, and no pixel may reach the brightness a
// page would have.
TEST(DeskScene, EmptyPlateHasNoPage) {
    const DeskScene scene = RenderDeskScene({5, kEmptyPlate, kSceneSize});
    ASSERT_FALSE(scene.picture.empty());
    EXPECT_EQ(scene.pageCorners[2], cv::Point2f(0, 0));
    cv::Mat gray;
    cv::cvtColor(scene.picture, gray, cv::COLOR_BGR2GRAY);
    double brightest = 0;
    cv::minMaxLoc(gray, nullptr, &brightest);
    EXPECT_LT(brightest, 160) << "only the dark plate is seen";
}

// A zero or negative width or height gives an empty picture instead of an error.
TEST(DeskScene, NonPositiveSizesGiveNoPicture) {
    for (const cv::Size size : {cv::Size(0, 100), cv::Size(100, 0), cv::Size(-5, 100)}) {
        EXPECT_TRUE(RenderDeskScene({1, 0, size}).picture.empty()) << size;
    }
}

// reshape(1) pools all three channels, so the noise must keep the mean near 128 and its measured
// spread near the 2.5 given to the constructor.
TEST(SensorNoise, FramesDifferSlightlyAndRepeatForTheSameNumber) {
    const cv::Mat flat(120, 160, CV_8UC3, cv::Scalar::all(128));
    const SensorNoise noise(9, 2.5);
    cv::Mat first, again, second;
    noise.Apply(flat, 1, first);
    noise.Apply(flat, 1, again);
    noise.Apply(flat, 2, second);
    EXPECT_EQ(cv::norm(first, again, cv::NORM_INF), 0.0);
    EXPECT_GT(cv::norm(first, second, cv::NORM_L1), 0.0);
    cv::Scalar mean, deviation;
    cv::meanStdDev(first.reshape(1), mean, deviation);
    EXPECT_NEAR(mean[0], 128, 0.5);
    EXPECT_NEAR(deviation[0], 2.5, 0.5);
}

}  // namespace
}  // namespace lumigrab
