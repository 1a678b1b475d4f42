/*
 * Checks TurnClockwise against a separately built affine warp for each quarter turn and pins the
 * clockwise direction on a two-pixel image. It also checks that angles reduce to 0, 90, 180 or
 * 270, and that any other angle or an empty image gives an empty result.
 */
#include "camera/frame/FrameTurn.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace lumigrab {
namespace {

cv::Mat Numbered(int width, int height) {
    cv::Mat image(height, width, CV_8UC3);
    // Random values make any misplaced pixel show in the comparison.
    cv::randu(image, 0, 256);
    return image;
}

// The affine turn written out: forward map [cos, -sin, tx; sin, cos, ty] from source to
// destination pixel, (tx, ty) = (H - 1, 0), (W - 1, H - 1), (0, W - 1) for 90, 180, 270.
cv::Mat AffineTurn(const cv::Mat& image, int angle) {
    const double theta = angle * CV_PI / 180.0;
    const int w = image.cols, h = image.rows;
    const double tx = angle == 90 ? h - 1 : angle == 180 ? w - 1 : 0;
    const double ty = angle == 90 ? 0 : angle == 180 ? h - 1 : w - 1;
    // Rounding cos and sin gives exact 0 and ±1, so nearest-neighbour warping copies pixels
    // without blending; for 90 degrees the map is x' = H - 1 - y, y' = x.
    const cv::Matx23d forward(std::round(std::cos(theta)), -std::round(std::sin(theta)), tx,
                              std::round(std::sin(theta)), std::round(std::cos(theta)), ty);
    // Turns of 90 or 270 swap width and height, so a 7 x 4 image becomes 4 x 7.
    const cv::Size size = angle == 180 ? cv::Size(w, h) : cv::Size(h, w);
    cv::Mat out;
    cv::warpAffine(image, out, forward, size, cv::INTER_NEAREST);
    return out;
}

TEST(FrameTurnTest, QuarterTurnsMatchTheAffineTurn) {
    const cv::Mat image = Numbered(7, 4);
    for (int angle : {90, 180, 270}) {
        const cv::Mat turned = TurnClockwise(image, angle);
        const cv::Mat expected = AffineTurn(image, angle);
        ASSERT_EQ(turned.size(), expected.size()) << angle;
        EXPECT_EQ(cv::norm(turned, expected, cv::NORM_INF), 0) << angle;
    }
}

TEST(FrameTurnTest, NinetyDegreesIsClockwise) {
    cv::Mat image(1, 2, CV_8UC1);
    image.at<uint8_t>(0, 0) = 1;  // left
    image.at<uint8_t>(0, 1) = 2;  // right
    const cv::Mat turned = TurnClockwise(image, 90);
    ASSERT_EQ(turned.size(), cv::Size(1, 2));
    EXPECT_EQ(turned.at<uint8_t>(0, 0), 1);  // left ends on top
    EXPECT_EQ(turned.at<uint8_t>(1, 0), 2);
}

TEST(FrameTurnTest, AnglesAreReducedAndOthersRefused) {
    const cv::Mat image = Numbered(5, 3);
    // 450 reduces to 90 and -90 to 270, and a full turn returns the image unchanged.
    EXPECT_EQ(cv::norm(TurnClockwise(image, 450), TurnClockwise(image, 90), cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(TurnClockwise(image, -90), TurnClockwise(image, 270), cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(TurnClockwise(image, 360), image, cv::NORM_INF), 0);
    EXPECT_TRUE(TurnClockwise(image, 45).empty());
    EXPECT_TRUE(TurnClockwise(cv::Mat(), 90).empty());
    EXPECT_EQ(NormalizeQuarterTurn(-450), 270);
    // 100 is not a multiple of 90, so it maps to -1.
    EXPECT_EQ(NormalizeQuarterTurn(100), -1);
}

}  // namespace
}  // namespace lumigrab
