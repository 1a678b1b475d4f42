/*
 * Checks the colour-mode conversions on tiny hand-made pixels and synthetic pages. ConvertToGray
 * and InvertColours are tested directly, and ApplyColourMode is tested by the integer mode it is
 * given. The tests cover grey weighting, inversion values, the two-level black-and-white result
 * and the output type of each mode. They also check that empty, oddly typed or very small images
 * come back without failing. Every call passes 5 and 0.5 as the last two arguments.
 */
#include "imaging/ColourModes.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace lumigrab {
namespace {

// One pixel whose three channels are stored in the order given: b first, then g, then r.
cv::Mat Pixel(uchar b, uchar g, uchar r) {
    return cv::Mat(1, 1, CV_8UC3, cv::Scalar(b, g, r));
}

TEST(ColourModes, GrayWeightsTheFirstStoredChannelAsRed) {
    // Stored blue-green-red data converted with the RGB weights: pure blue reads 0.299 x 255.
    EXPECT_EQ(ConvertToGray(Pixel(255, 0, 0)).at<uchar>(0, 0), 76);
    // The last stored channel gets the blue weight: 0.114 x 255 = 29.07, which rounds to 29.
    EXPECT_EQ(ConvertToGray(Pixel(0, 0, 255)).at<uchar>(0, 0), 29);
    // The middle channel gets the green weight: 0.587 x 255 = 149.7, which rounds to 150.
    EXPECT_EQ(ConvertToGray(Pixel(0, 255, 0)).at<uchar>(0, 0), 150);
    EXPECT_EQ(ConvertToGray(Pixel(255, 0, 0)).type(), CV_8UC1);
}

TEST(ColourModes, GrayOfAGrayPageIsACopy) {
    cv::Mat gray(3, 4, CV_8UC1, cv::Scalar(77));
    const cv::Mat result = ConvertToGray(gray);
    EXPECT_EQ(cv::norm(result, gray, cv::NORM_INF), 0);
    // Equal values are not enough; the result must own its own buffer rather than share the
    // input's data.
    EXPECT_NE(result.data, gray.data);
}

TEST(ColourModes, InvertedKeepsThreeChannelsAndTurnsBlackWhite) {
    const cv::Mat inverted = InvertColours(Pixel(0, 0, 0));
    EXPECT_EQ(inverted.type(), CV_8UC3);
    EXPECT_EQ(inverted.at<cv::Vec3b>(0, 0), cv::Vec3b(255, 255, 255));
    // Each channel becomes 255 minus its value: 255 - 10 = 245, 255 - 128 = 127, 255 - 250 = 5.
    EXPECT_EQ(InvertColours(Pixel(10, 128, 250)).at<cv::Vec3b>(0, 0), cv::Vec3b(245, 127, 5));
    // Single-channel input is inverted too and keeps one channel: 255 - 3 = 252.
    EXPECT_EQ(InvertColours(cv::Mat(1, 1, CV_8UC1, cv::Scalar(3))).at<uchar>(0, 0), 252);
}

TEST(ColourModes, BlackAndWhiteGivesOnlyTwoLevels) {
    cv::Mat page(240, 320, CV_8UC3, cv::Scalar(230, 235, 240));
    cv::putText(page, "Lumigrab", {20, 120}, cv::FONT_HERSHEY_SIMPLEX, 2.0, cv::Scalar(20, 20, 20),
                4);
    const cv::Mat bw = ApplyColourMode(page, int(ColourMode::BlackAndWhite), 5, 0.5);
    ASSERT_EQ(bw.type(), CV_8UC1);
    // Zero pixels are counted as black.
    const int black = static_cast<int>(bw.total()) - cv::countNonZero(bw);
    // Zeros plus 255s must account for every pixel, so no grey level in between survives.
    EXPECT_EQ(black + cv::countNonZero(bw == 255), static_cast<int>(bw.total()));
    EXPECT_GT(black, 500);  // the text
    // The corner at (10, 10) lies far from the text, so it must come out as white background.
    EXPECT_EQ(bw.at<uchar>(10, 10), 255);
}

TEST(ColourModes, EachModeGivesItsType) {
    const cv::Mat page(60, 80, CV_8UC3, cv::Scalar(200, 100, 50));
    struct Case {
        int colour;
        int type;
    };
    // Modes 7 and -1 are outside the named modes and must still give a three-channel page.
    for (const Case& c : {Case{0, CV_8UC3}, Case{1, CV_8UC1}, Case{2, CV_8UC1}, Case{3, CV_8UC3},
                          Case{7, CV_8UC3}, Case{-1, CV_8UC3}}) {
        SCOPED_TRACE(c.colour);
        EXPECT_EQ(ApplyColourMode(page, c.colour, 5, 0.5).type(), c.type);
    }
    // Colour and unknown modes leave the page as it is.
    EXPECT_EQ(cv::norm(ApplyColourMode(page, 0, 5, 0.5), page, cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(ApplyColourMode(page, 9, 5, 0.5), page, cv::NORM_INF), 0);
}

// For each of modes 0 to 3, three things must hold. An empty input stays empty. Two-channel,
// four-channel and float input come back unchanged in type and values. Single pixels and
// one-pixel-wide or one-pixel-tall strips keep their size.
TEST(ColourModes, UnsupportedAndDegenerateImagesNeverFail) {
    const cv::Mat twoChannels(5, 5, CV_8UC2, cv::Scalar(1, 2));
    const cv::Mat fourChannels(5, 5, CV_8UC4, cv::Scalar(1, 2, 3, 4));
    const cv::Mat floats(5, 5, CV_32FC1, cv::Scalar(0.5));
    for (int colour = 0; colour <= 3; ++colour) {
        SCOPED_TRACE(colour);
        EXPECT_TRUE(ApplyColourMode(cv::Mat(), colour, 5, 0.5).empty());
        for (const cv::Mat& odd : {twoChannels, fourChannels, floats}) {
            const cv::Mat result = ApplyColourMode(odd, colour, 5, 0.5);
            ASSERT_EQ(result.type(), odd.type());
            EXPECT_EQ(cv::norm(result, odd, cv::NORM_INF), 0);
        }
        for (const cv::Mat& tiny : {Pixel(9, 99, 199), cv::Mat(1, 1, CV_8UC1, cv::Scalar(40)),
                                    cv::Mat(2, 3, CV_8UC3, cv::Scalar::all(200)),
                                    cv::Mat(1, 700, CV_8UC1, cv::Scalar(90)),
                                    cv::Mat(700, 1, CV_8UC3, cv::Scalar::all(0))}) {
            const cv::Mat result = ApplyColourMode(tiny, colour, 5, 0.5);
            EXPECT_EQ(result.size(), tiny.size());
        }
    }
}

}  // namespace
}  // namespace lumigrab
