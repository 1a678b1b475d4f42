#include "camera/frame/Yuy2Conversion.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumigrab {
namespace {

struct Yuy2Case {
    const char* name;
    uint8_t y, u, v;
    uint8_t blue, green, red;
};

// Expected values worked out by hand from the integer formula.
const Yuy2Case kCases[] = {
    {"black", 16, 128, 128, 0, 0, 0},
    {"white", 235, 128, 128, 255, 255, 255},
    {"mid grey", 126, 128, 128, 128, 128, 128},  // (298*110+128)>>8 = 128
    {"red", 81, 90, 240, 0, 0, 255},             // B = -1 clamps to 0
    {"green", 145, 54, 34, 1, 255, 0},           // R = 124 >> 8 = 0, B = 386 >> 8 = 1
    {"blue", 41, 240, 110, 255, 0, 0},
    {"below black clamps", 0, 128, 128, 0, 0, 0},          // -19 clamps to 0
    {"above white clamps", 255, 128, 128, 255, 255, 255},  // 278 clamps to 255
};

TEST(Yuy2ConversionTest, KnownValues) {
    for (const Yuy2Case& c : kCases) {
        const uint8_t yuy2[4] = {c.y, c.u, c.y, c.v};
        uint8_t bgr[6] = {};
        ASSERT_TRUE(ConvertYuy2ToBgr(yuy2, 4, 2, 1, bgr)) << c.name;
        for (int pixel = 0; pixel < 2; ++pixel) {
            EXPECT_EQ(bgr[pixel * 3 + 0], c.blue) << c.name;
            EXPECT_EQ(bgr[pixel * 3 + 1], c.green) << c.name;
            EXPECT_EQ(bgr[pixel * 3 + 2], c.red) << c.name;
        }
    }
}

TEST(Yuy2ConversionTest, PairSharesChromaButKeepsOwnLuma) {
    const uint8_t yuy2[4] = {16, 128, 235, 128};
    const cv::Mat bgr = Yuy2ToBgr(yuy2, 4, 2, 1);
    ASSERT_EQ(bgr.type(), CV_8UC3);
    EXPECT_EQ(bgr.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(bgr.at<cv::Vec3b>(0, 1), cv::Vec3b(255, 255, 255));
}

TEST(Yuy2ConversionTest, RowsStayTopDown) {
    // 2 x 2: a black top row over a white bottom row.
    const uint8_t yuy2[8] = {16, 128, 16, 128, 235, 128, 235, 128};
    const cv::Mat bgr = Yuy2ToBgr(yuy2, 8, 2, 2);
    ASSERT_FALSE(bgr.empty());
    EXPECT_EQ(bgr.at<cv::Vec3b>(0, 1), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(bgr.at<cv::Vec3b>(1, 0), cv::Vec3b(255, 255, 255));
}

TEST(Yuy2ConversionTest, OddPixelCountConvertsTheLastPixelWithinTheFrame) {
    // 3 x 1: one full group and a lone Y U pair; nothing is read or written past the frame.
    const std::vector<uint8_t> yuy2 = {235, 128, 235, 128, 81, 90};
    std::vector<uint8_t> bgr(3 * 3 + 1, 77);
    ASSERT_TRUE(ConvertYuy2ToBgr(yuy2.data(), yuy2.size(), 3, 1, bgr.data()));
    // Y 81, U 90 and a neutral V: R = (298*65+128)>>8 = 76, G = (19370+3800+128)>>8 = 91,
    // B = (19370-19608+128)>>8 = -1 -> 0.
    EXPECT_EQ(bgr[6], 0);
    EXPECT_EQ(bgr[7], 91);
    EXPECT_EQ(bgr[8], 76);
    EXPECT_EQ(bgr[9], 77);
}

TEST(Yuy2ConversionTest, WrongLengthOrSizeIsRefused) {
    const std::vector<uint8_t> yuy2(16, 128);
    std::vector<uint8_t> bgr(64, 1);
    struct {
        size_t length;
        int width, height;
    } cases[] = {{15, 4, 2}, {17, 4, 2}, {16, 0, 8}, {16, 8, 0}, {16, -4, -2}, {8, 4, 2}};
    for (const auto& c : cases) {
        EXPECT_FALSE(ConvertYuy2ToBgr(yuy2.data(), c.length, c.width, c.height, bgr.data()))
            << c.length << " bytes, " << c.width << " x " << c.height;
        EXPECT_TRUE(Yuy2ToBgr(yuy2.data(), c.length, c.width, c.height).empty());
    }
    EXPECT_EQ(bgr[0], 1);
    EXPECT_TRUE(Yuy2ToBgr(nullptr, 16, 4, 2).empty());
}

}  // namespace
}  // namespace lumigrab
