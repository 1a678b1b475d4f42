/*
 * Tests the Watermark class and its rendering helpers. PrepareWatermark validates length,
 * transparency, position and size, and stores the text. DrawWatermark then draws a text bitmap at
 * the origin WatermarkOrigin gives. Only pixels that differ from kWatermarkKeyGrey count as ink,
 * and they are blended with the page by the transparency. Further tests cover colour values in
 * 0x00BBGGRR order, glyph fallback for Chinese text, font metrics, gray and malformed pages,
 * oversized text, and identical rendering from several threads.
 */
#include "imaging/Watermark.h"
#include "imaging/TextRenderer.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <thread>
#include <vector>

namespace lumigrab {
namespace {

// In the 0x00BBGGRR layout red sits in the low byte and blue in the third byte.
constexpr unsigned int kRed = 0x0000FF;  // 0x00BBGGRR
constexpr unsigned int kBlue = 0xFF0000;

// Background pixels of a rendered text bitmap equal the key grey; this returns 255 wherever the
// bitmap differs from it, i.e. the glyph ink.
cv::Mat Ink(const cv::Mat& textBitmap) {
    cv::Mat key;
    cv::inRange(textBitmap, cv::Scalar(kWatermarkKeyGrey), cv::Scalar(kWatermarkKeyGrey), key);
    return key == 0;
}

// The page is a cv::Mat passed by value, which shares pixels with the caller's matrix, so callers
// pass a clone to keep their original.
cv::Mat Prepared(const std::string& text, int transparency, int position, int size,
                 unsigned int colour, cv::Mat page) {
    Watermark watermark;
    EXPECT_TRUE(watermark.PrepareWatermark(text, 0, transparency, position, size, colour));
    watermark.DrawWatermark(page);
    return page;
}

TEST(PrepareWatermark, AcceptsOnlyValidSettings) {
    struct Case {
        int length, transparency, position, size;
        bool accepted;
        bool textKept;
    };
    // Accepted settings follow these rows: position 0..4, transparency 0..100, size at least 1,
    // and length 0. Length 3 is refused. Length -1 is accepted whatever the other values, but
    // leaves no text.
    const Case cases[] = {
        {0, 50, 4, 96, true, true},   {0, 0, 0, 1, true, true},      {0, 100, 3, 400, true, true},
        {0, 50, 5, 96, false, false}, {0, 50, -1, 96, false, false}, {0, 101, 4, 96, false, false},
        {0, -1, 4, 96, false, false}, {0, 50, 4, 0, false, false},   {0, 50, 4, -5, false, false},
        {3, 50, 4, 96, false, false}, {-1, 50, 4, 96, true, false},  {-1, 500, 9, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.length << " " << c.transparency << " " << c.position << " " << c.size);
        Watermark watermark;
        // A valid earlier text is set first so each case shows that a refused or negative-length
        // call clears it rather than keeping it.
        ASSERT_TRUE(watermark.PrepareWatermark("kept", 0, 50, 4, 96, kRed));
        EXPECT_EQ(
            watermark.PrepareWatermark("ABC", c.length, c.transparency, c.position, c.size, kRed),
            c.accepted);
        EXPECT_EQ(watermark.Text(), c.textKept ? "ABC" : "");
    }
}

TEST(Watermark, ColourValuesAreRedGreenBlueFromTheLowByte) {
    EXPECT_EQ(ColourFromColorRef(kRed), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(ColourFromColorRef(kBlue), cv::Vec3b(255, 0, 0));
    EXPECT_EQ(ColourFromColorRef(0x00FF00), cv::Vec3b(0, 255, 0));
    // The high byte maps to channel 0: 0x123456 gives blue 0x12, green 0x34 and red 0x56.
    EXPECT_EQ(ColourFromColorRef(0x123456), cv::Vec3b(0x12, 0x34, 0x56));
}

// With page 1000x500 and text 300x101: right is 1000 - 300 = 700, bottom is 500 - 101 = 399, and
// centre is (700 / 2, 399 / 2) = (350, 199) with integer division.
TEST(Watermark, OriginsFollowThePosition) {
    const cv::Size page(1000, 500), text(300, 101);
    EXPECT_EQ(WatermarkOrigin(page, text, 0), cv::Point(0, 0));
    EXPECT_EQ(WatermarkOrigin(page, text, 1), cv::Point(700, 0));
    EXPECT_EQ(WatermarkOrigin(page, text, 2), cv::Point(0, 399));
    EXPECT_EQ(WatermarkOrigin(page, text, 3), cv::Point(700, 399));
    EXPECT_EQ(WatermarkOrigin(page, text, 4), cv::Point(350, 199));
    // Text larger than the page: the origin goes negative, cutting off the left or top.
    EXPECT_EQ(WatermarkOrigin(cv::Size(100, 50), text, 3), cv::Point(-200, -51));
    // Integer division truncates towards zero: -200 / 2 = -100 and -51 / 2 = -25.
    EXPECT_EQ(WatermarkOrigin(cv::Size(100, 50), text, 4), cv::Point(-100, -25));
}

TEST(Watermark, DrawsTheTextBitmapAtItsPosition) {
    const cv::Mat text = RenderWatermarkText("Sample 123", 60, ColourFromColorRef(kBlue));
    ASSERT_FALSE(text.empty());
    const cv::Mat white(400, 700, CV_8UC3, cv::Scalar::all(255));
    for (int position = 0; position <= 4; ++position) {
        SCOPED_TRACE(position);
        const cv::Mat page = Prepared("Sample 123", 0, position, 60, kBlue, white.clone());
        cv::Mat difference;
        // Any differing channel gives a mask value of 255, and even blue alone weighs 0.114 x 255
        // = 29 in the gray conversion, so every changed pixel stays nonzero.
        cv::cvtColor(page != white, difference, cv::COLOR_BGR2GRAY);
        const cv::Mat changed = difference != 0;
        const cv::Rect expected(WatermarkOrigin(white.size(), text.size(), position), text.size());
        // Exactly the ink of the text bitmap, at its origin, in the text colour.
        cv::Mat expectedInk = cv::Mat::zeros(white.size(), CV_8UC1);
        Ink(text).copyTo(expectedInk(expected));
        // At transparency 0 the changed pixels must be exactly the ink mask placed at the origin,
        // and nothing outside it.
        EXPECT_EQ(cv::countNonZero(changed != expectedInk), 0);
        cv::Mat fullInk;
        cv::inRange(page(expected), cv::Scalar(255, 0, 0), cv::Scalar(255, 0, 0), fullInk);
        // Antialiased edges may mix colours, but more than 100 pixels must be pure blue ink.
        EXPECT_GT(cv::countNonZero(fullInk), 100);
    }
}

TEST(Watermark, TransparencyBlendsTextAndPage) {
    cv::Mat page(200, 600, CV_8UC3);
    for (int x = 0; x < page.cols; ++x)
        page.col(x).setTo(cv::Scalar(x % 256, 128, 255 - x % 256));
    const cv::Mat text = RenderWatermarkText("Blend", 120, ColourFromColorRef(kRed));
    const cv::Point origin = WatermarkOrigin(page.size(), text.size(), 4);
    for (int transparency : {0, 30, 50, 100}) {
        SCOPED_TRACE(transparency);
        const cv::Mat result = Prepared("Blend", transparency, 4, 120, kRed, page.clone());
        const double t = transparency / 100.0;
        int checked = 0;
        for (int y = 0; y < text.rows; ++y) {
            for (int x = 0; x < text.cols; ++x) {
                const cv::Vec3b ink = text.at<cv::Vec3b>(y, x);
                const cv::Point at = origin + cv::Point(x, y);
                const cv::Vec3b under = page.at<cv::Vec3b>(at);
                cv::Vec3b expected = under;
                if (ink != kWatermarkKeyGrey) {
                    for (int k = 0; k < 3; ++k)
                        expected[k] = uchar(int(ink[k] * (1 - t) + under[k] * t));
                    ++checked;
                }
                // Key-grey pixels of the bitmap must leave the page pixel unchanged at every
                // transparency.
                ASSERT_EQ(result.at<cv::Vec3b>(at), expected) << at;
            }
        }
        EXPECT_GT(checked, 1000);
        if (transparency == 100) {
            // Full transparency leaves the whole page unchanged.
            EXPECT_EQ(cv::norm(result, page, cv::NORM_INF), 0);
        }
    }
}

TEST(Watermark, ChineseTextHasEveryGlyphInked) {
    // Liberation Sans has no Chinese: each character falls back to a CJK font of its own.
    const std::string text = "文档水印测试";
    const int characters = 6;
    const cv::Mat bitmap = RenderWatermarkText(text, 80, ColourFromColorRef(kRed));
    ASSERT_FALSE(bitmap.empty());
    const cv::Mat ink = Ink(bitmap);
    // Chinese characters share one advance: every slice of the line holds one of them.
    const int slice = bitmap.cols / characters;
    ASSERT_GT(slice, 40);
    for (int i = 0; i < characters; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(cv::countNonZero(ink(cv::Rect(i * slice, 0, slice, bitmap.rows))), slice * 4);
    }
    // Mixed text: the Latin part and the Chinese part both drawn, in order.
    const cv::Mat latin = RenderWatermarkText("ABC", 80, ColourFromColorRef(kRed));
    const cv::Mat mixed = RenderWatermarkText("ABC文档", 80, ColourFromColorRef(kRed));
    // Two Chinese characters add more than 100 pixels of width, and more than 1000 inked pixels
    // lie beyond the Latin part's width.
    EXPECT_GT(mixed.cols, latin.cols + 2 * 50);
    EXPECT_GT(
        cv::countNonZero(Ink(mixed)(cv::Rect(latin.cols, 0, mixed.cols - latin.cols, mixed.rows))),
        1000);
}

TEST(Watermark, ArialIsDrawnWithItsMetricTwin) {
    const TextBitmap arial = RenderText("Hamburgefonstiv 42", 100, {0, 0, 0}, {255, 255, 255});
    const TextBitmap twin =
        RenderText("Hamburgefonstiv 42", 100, {0, 0, 0}, {255, 255, 255}, "Liberation Sans");
    ASSERT_FALSE(arial.bgr.empty());
    // Rendering with the default face and with the explicitly named face must give identical
    // pixels.
    EXPECT_EQ(cv::norm(arial.bgr, twin.bgr, cv::NORM_INF), 0);
    // The cell is the requested height, grown only where a glyph reaches beyond it; the
    // baseline leaves room for descenders.
    EXPECT_GE(arial.bgr.rows, 100);
    EXPECT_LE(arial.bgr.rows, 104);
    // Text with no descenders or overshoot gives a bitmap exactly as tall as requested.
    EXPECT_EQ(RenderText("Hox", 100, {0, 0, 0}, {255, 255, 255}).bgr.rows, 100);
    EXPECT_GT(arial.baseline, 70);
    EXPECT_LT(arial.baseline, 90);
    // A larger size gives a proportionally wider line.
    const TextBitmap larger = RenderText("Hamburgefonstiv 42", 200, {0, 0, 0}, {255, 255, 255});
    // Doubling the size must double the width within a twentieth of the smaller width.
    EXPECT_NEAR(larger.bgr.cols, 2 * arial.bgr.cols, arial.bgr.cols / 20);
}

TEST(Watermark, GrayPagesGetTheTextInGray) {
    const cv::Mat gray(300, 600, CV_8UC1, cv::Scalar(200));
    const cv::Mat result = Prepared("Gray", 0, 0, 100, kRed, gray.clone());
    ASSERT_EQ(result.type(), CV_8UC1);
    // Opaque red on the page weighted as stored blue-green-red: 0.114 x 255.
    EXPECT_GT(cv::countNonZero(result == 29), 200);
    // Position 0 puts the text at the top left, so the bottom-right corner stays at the page
    // value.
    EXPECT_EQ(result.at<uchar>(299, 599), 200);
}

TEST(Watermark, NothingShowsWhenThereIsNothingToDraw) {
    const cv::Mat page(100, 200, CV_8UC3, cv::Scalar(10, 20, 30));
    // Text in the key grey is transparent.
    EXPECT_EQ(cv::norm(Prepared("Key", 0, 0, 60, 0xA8A8A8, page.clone()), page, cv::NORM_INF), 0);
    // Empty text, and a text prepared with a negative length.
    EXPECT_EQ(cv::norm(Prepared("", 0, 0, 60, kRed, page.clone()), page, cv::NORM_INF), 0);
    Watermark negative;
    // A negative length is accepted, but the prepared watermark then draws nothing.
    EXPECT_TRUE(negative.PrepareWatermark("ABC", -1, 0, 0, 60, kRed));
    cv::Mat copy = page.clone();
    negative.DrawWatermark(copy);
    EXPECT_EQ(cv::norm(copy, page, cv::NORM_INF), 0);
    // Control characters only.
    EXPECT_TRUE(RenderWatermarkText("\n\t", 60, {0, 0, 0}).empty());
    // A size typed far beyond any page draws nothing instead of exhausting memory.
    cv::Mat huge = page.clone();
    Watermark giant;
    // A size of a million is accepted by validation, yet drawing leaves the page untouched.
    ASSERT_TRUE(giant.PrepareWatermark("Far too large", 0, 0, 0, 1000000, kRed));
    giant.DrawWatermark(huge);
    EXPECT_EQ(cv::norm(huge, page, cv::NORM_INF), 0);
}

TEST(Watermark, OddPagesAreLeftAloneOrClipped) {
    Watermark watermark;
    ASSERT_TRUE(watermark.PrepareWatermark("Clipped text", 0, 0, 4, 200, kRed));
    cv::Mat empty;
    // Drawing on an empty matrix leaves it empty rather than allocating a page.
    watermark.DrawWatermark(empty);
    EXPECT_TRUE(empty.empty());
    for (const cv::Mat& odd : {cv::Mat(20, 20, CV_8UC2, cv::Scalar::all(7)),
                               cv::Mat(20, 20, CV_8UC4, cv::Scalar::all(7))}) {
        cv::Mat copy = odd.clone();
        watermark.DrawWatermark(copy);
        // Two- and four-channel pages are returned unchanged.
        EXPECT_EQ(cv::norm(copy, odd, cv::NORM_INF), 0);
    }
    // Text much larger than the page: only the part inside is blended, at every position.
    for (int position = 0; position <= 4; ++position) {
        ASSERT_TRUE(watermark.PrepareWatermark("Clipped text", 0, 0, position, 200, kRed));
        for (const cv::Size size : {cv::Size(1, 1), cv::Size(50, 20)}) {
            cv::Mat page(size, CV_8UC3, cv::Scalar::all(255));
            // Pages of 1x1 and 50x20, smaller than the 200-size text, must keep their size at
            // every position, with the text clipped to the page.
            watermark.DrawWatermark(page);
            EXPECT_EQ(page.size(), size);
        }
    }
}

TEST(Watermark, RendersTheSameFromSeveralThreads) {
    const cv::Mat expected = RenderWatermarkText("2024/03/05-14:07:09 并发", 48, {0, 0, 255});
    std::vector<cv::Mat> results(4);
    std::vector<std::thread> threads;
    for (cv::Mat& result : results) {
        // Each thread writes only its own element of results, and repeats the render five times to
        // overlap with the other threads.
        threads.emplace_back([&result] {
            for (int i = 0; i < 5; ++i)
                result = RenderWatermarkText("2024/03/05-14:07:09 并发", 48, {0, 0, 255});
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const cv::Mat& result : results)
        EXPECT_EQ(cv::norm(result, expected, cv::NORM_INF), 0);
}

}  // namespace
}  // namespace lumigrab
