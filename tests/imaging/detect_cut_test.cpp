// The upright cut of a rotated rectangle and detection followed by a cut with a margin.
#include "detect_fixtures.h"
#include "imaging/DocumentCut.h"
#include "imaging/DocumentDetection.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>

namespace lumigrab {
namespace {

using fixtures::DrawPage;
using fixtures::Plate;

// The cut as a direct reading of its definition: whole-image coordinate maps, one remap,
// white where the source point lies off the frame.
cv::Mat ReferenceCut(const cv::Mat& image, const cv::RotatedRect& rect) {
    // An angle beyond +-45 degrees is folded by 90 and the sides swapped, so the cut stays near
    // upright; -80 becomes +10 with width and height exchanged.
    float angle = rect.angle;
    int width = static_cast<int>(rect.size.width);
    int height = static_cast<int>(rect.size.height);
    if (std::abs(angle) > 45) {
        angle = angle > 45 ? angle - 90 : angle + 90;
        std::swap(width, height);
    }
    // The radian conversion uses 3.14159, and the comparison against the cut under test is exact
    // to the last pixel value.
    const float a = static_cast<float>(angle * 3.14159 / 180.0);
    const float c = std::cos(a);
    const float s = std::sin(a);
    cv::Mat mapX(height, width, CV_32F), mapY(height, width, CV_32F);
    // Each output pixel is offset from the output centre (width / 2, height / 2 with integer
    // division), rotated by the angle, then moved to the rectangle's centre in the source.
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            const float dx = static_cast<float>(j - width / 2);
            const float dy = static_cast<float>(i - height / 2);
            mapX.at<float>(i, j) = c * dx - s * dy + rect.center.x;
            mapY.at<float>(i, j) = s * dx + c * dy + rect.center.y;
        }
    }
    cv::Mat out;
    // Points off the frame first read the black constant border; the loop below then repaints
    // them.
    cv::remap(image, out, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            const float x = mapX.at<float>(i, j), y = mapY.at<float>(i, j);
            // Only pixels whose mapped source point falls outside 0..cols-1 by 0..rows-1 turn
            // white; interpolated pixels just inside keep whatever remap produced.
            if (x < 0 || x > image.cols - 1 || y < 0 || y > image.rows - 1) {
                // Written as Vec3b, so this reference only serves three-channel images.
                out.at<cv::Vec3b>(i, j) = cv::Vec3b(255, 255, 255);
            }
        }
    }
    return out;
}

// Same size, same type and a largest absolute difference of zero.
bool Identical(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// The rectangles cover fractional centres and sizes, an angle of -80 that folds, rectangles
// hanging off the frame near its corners, and a 64 x 3 sliver.
TEST(CutRotatedRect, MatchesTheDirectDefinitionExactly) {
    cv::Mat scene = Plate({1200, 900});
    DrawPage(scene, cv::RotatedRect({600, 450}, {700, 500}, 10));
    for (const cv::RotatedRect& rect :
         {cv::RotatedRect({600.3f, 450.7f}, {701.5f, 499.2f}, -80.0f),
          cv::RotatedRect({600, 450}, {700, 500}, 10), cv::RotatedRect({100, 80}, {450, 333}, -30),
          cv::RotatedRect({1150, 880}, {300, 200}, -60), cv::RotatedRect({600, 450}, {64, 3}, 0)}) {
        EXPECT_TRUE(Identical(CutRotatedRect(scene, rect), ReferenceCut(scene, rect)))
            << rect.center << " " << rect.size << " " << rect.angle;
    }
}

TEST(CutRotatedRect, TurnedPageComesOutUpright) {
    cv::Mat scene = Plate({1600, 1200});
    const cv::RotatedRect page({800, 600}, {900, 640}, -80);  // standing on its short side
    DrawPage(scene, page);

    const cv::Mat cut = CutRotatedRect(scene, cv::RotatedRect({800, 600}, {860, 600}, -80));
    // Turned by +10 degrees; width and height swap.
    ASSERT_EQ(cut.size(), cv::Size(600, 860));
    cv::Mat gray;
    cv::cvtColor(cut, gray, cv::COLOR_BGR2GRAY);
    // Paper everywhere near the edges: the 20-pixel inset stays clear of the plate.
    const cv::Mat ring = gray(cv::Rect(20, 20, 560, 820)).clone();
    // Painting the inner part paper-grey leaves only the band 20 to 80 pixels from the cut's edges
    // to the minimum test.
    cv::Mat inner = ring(cv::Rect(60, 60, 440, 700));
    inner.setTo(235);
    double lowest = 0;
    cv::minMaxLoc(ring, &lowest);
    EXPECT_GT(lowest, 200);
    // The printed lines ran along the page's first side; upright they are columns now.
    cv::Mat columnMeans;
    // Rows 200..600 are averaged column by column; the print lines give dark columns and the paper
    // gives bright ones.
    cv::reduce(gray(cv::Rect(0, 200, 600, 400)), columnMeans, 0, cv::REDUCE_AVG, CV_64F);
    double darkest = 0, brightest = 0;
    cv::minMaxLoc(columnMeans, &darkest, &brightest);
    EXPECT_LT(darkest, 120);
    EXPECT_GT(brightest, 220);
}

TEST(CutRotatedRect, OutsideTheFrameComesOutWhite) {
    const cv::Mat black(400, 400, CV_8UC3, cv::Scalar::all(0));
    // Centred on x = 0 with width 200, the rectangle spans x = -100..100. Cut column 10 maps to x
    // = -90, off the frame, so it is white. Column 190 maps to x = 90, on the black image.
    const cv::Mat cut = CutRotatedRect(black, cv::RotatedRect({0, 200}, {200, 100}, 0));
    ASSERT_EQ(cut.size(), cv::Size(200, 100));
    EXPECT_EQ(cut.at<cv::Vec3b>(50, 10), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(cut.at<cv::Vec3b>(50, 190), cv::Vec3b(0, 0, 0));
}

TEST(CutRotatedRect, KeepsGrayImagesGray) {
    const cv::Mat gray(300, 300, CV_8UC1, cv::Scalar(77));
    const cv::Mat cut = CutRotatedRect(gray, cv::RotatedRect({150, 150}, {100, 50}, -20));
    ASSERT_EQ(cut.type(), CV_8UC1);
    // Pixel (25, 50) lies inside the frame, so it keeps the uniform value 77.
    EXPECT_EQ(cut.at<uchar>(25, 50), 77);
}

TEST(CutRotatedRect, UnusableInputGivesEmptyCut) {
    const cv::Mat image(300, 300, CV_8UC3, cv::Scalar::all(100));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(CutRotatedRect(cv::Mat(), cv::RotatedRect({1, 1}, {10, 10}, 0)).empty());
    // A width below one pixel, a negative height, non-finite values and an absurd size each give
    // an empty cut.
    EXPECT_TRUE(CutRotatedRect(image, cv::RotatedRect({150, 150}, {0.9f, 100}, 0)).empty());
    EXPECT_TRUE(CutRotatedRect(image, cv::RotatedRect({150, 150}, {100, -5}, 0)).empty());
    EXPECT_TRUE(CutRotatedRect(image, cv::RotatedRect({150, 150}, {100, 100}, nan)).empty());
    EXPECT_TRUE(CutRotatedRect(image, cv::RotatedRect({nan, 150}, {100, 100}, 0)).empty());
    EXPECT_TRUE(CutRotatedRect(image, cv::RotatedRect({150, 150}, {inf, 100}, 0)).empty());
    EXPECT_TRUE(CutRotatedRect(image, cv::RotatedRect({150, 150}, {1e9f, 1e9f}, 0)).empty());
    // A four-channel image is refused even with a valid rectangle.
    EXPECT_TRUE(CutRotatedRect(cv::Mat(300, 300, CV_8UC4, cv::Scalar::all(1)),
                               cv::RotatedRect({150, 150}, {100, 100}, 0))
                    .empty());
    // A rectangle entirely off the frame is a white cut, not a failure.
    const cv::Mat off = CutRotatedRect(image, cv::RotatedRect({-500, -500}, {20, 10}, 0));
    ASSERT_EQ(off.size(), cv::Size(20, 10));
    // reshape(1) spreads the channels so every channel of every pixel must be 255.
    EXPECT_EQ(cv::countNonZero(off.reshape(1) != 255), 0);
}

TEST(DetectAndCut, MarginTrimsOrEnlargesTheCut) {
    cv::Mat scene = Plate({1600, 1200});
    DrawPage(scene, cv::RotatedRect({800, 600}, {900, 640}, 10));
    const cv::Mat plain = DetectAndCut(scene, 0, {});
    ASSERT_FALSE(plain.empty());
    EXPECT_NEAR(plain.cols, 900, 20);
    EXPECT_NEAR(plain.rows, 640, 20);

    const cv::Mat trimmed = DetectAndCut(scene, 10, {});
    // A margin of 10 trims 10 pixels from each side, so 20 from each dimension, and the trimmed
    // pixels equal the plain cut's interior.
    EXPECT_EQ(trimmed.size(), cv::Size(plain.cols - 20, plain.rows - 20));
    EXPECT_TRUE(Identical(trimmed, plain(cv::Rect(10, 10, plain.cols - 20, plain.rows - 20))));

    // A negative margin of -15 grows each dimension by 30, within one pixel.
    const cv::Mat enlarged = DetectAndCut(scene, -15, {});
    EXPECT_NEAR(enlarged.cols, plain.cols + 30, 1);
    EXPECT_NEAR(enlarged.rows, plain.rows + 30, 1);

    // Half the height as the margin leaves nothing, and the extreme int values must not wrap into
    // a usable size.
    EXPECT_TRUE(DetectAndCut(scene, plain.rows / 2, {}).empty());
    EXPECT_TRUE(DetectAndCut(scene, std::numeric_limits<int>::max(), {}).empty());
    EXPECT_TRUE(DetectAndCut(scene, std::numeric_limits<int>::min(), {}).empty());
}

TEST(DetectAndCut, NothingFoundGivesEmptyCut) {
    // A bare plate with no page gives an empty cut.
    EXPECT_TRUE(DetectAndCut(Plate({800, 600}), 0, {}).empty());
}

}  // namespace
}  // namespace lumigrab
