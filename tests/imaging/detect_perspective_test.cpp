// Deformation correction: the sides of a found page re-found along its real edges, the
// perspective transform onto an upright rectangle, and the line search behind it.
#include "detect_fixtures.h"
#include "imaging/DocumentCut.h"
#include "imaging/DocumentDetection.h"
#include "imaging/OutlineGeometry.h"
#include "imaging/Perspective.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>
#include <string>

namespace lumigrab {
namespace {

using fixtures::DrawPage;
using fixtures::Plate;

constexpr double kPi = 3.141592653589793;

// A page seen at a slant: its far (top) side is shorter. Corners in transform order:
// bottom-right, bottom-left, top-left, top-right.
const std::array<cv::Point2f, 4> kSlantedPage = {
    {{1300, 960}, {300, 970}, {330, 262}, {1272, 250}}};

TEST(BuildPerspective, CornersFollowTheRealEdges) {
    cv::Mat scene = Plate({1600, 1200});
    DrawPage(scene, {kSlantedPage[2], kSlantedPage[3], kSlantedPage[0], kSlantedPage[1]});
    cv::RotatedRect document;
    ASSERT_TRUE(DetectDocument(scene, {}, document));

    const PerspectiveCut cut = BuildPerspective(scene, document);
    ASSERT_FALSE(cut.transform.empty());
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_LT(cv::norm(cut.corners[i] - kSlantedPage[i]), 8)
            << "corner " << i << ": " << cut.corners[i];
    }
    // Width from the bottom side, height from the left side.
    EXPECT_NEAR(cut.size.width, cv::norm(kSlantedPage[0] - kSlantedPage[1]), 10);
    EXPECT_NEAR(cut.size.height, cv::norm(kSlantedPage[1] - kSlantedPage[2]), 10);

    // The page fills the warped result: paper right up to a few pixels from each side.
    const cv::Mat warped = WarpPerspectiveCut(scene, cut);
    ASSERT_EQ(warped.size(), cut.size);
    cv::Mat gray;
    cv::cvtColor(warped, gray, cv::COLOR_BGR2GRAY);
    const cv::Rect inner(6, 6, gray.cols - 12, gray.rows - 12);
    cv::Mat rim = gray.clone();
    rim(cv::Rect(60, 60, gray.cols - 120, gray.rows - 120)).setTo(235);
    double darkest = 0;
    cv::minMaxLoc(rim(inner), &darkest);
    EXPECT_GT(darkest, 180);
}

TEST(BuildPerspective, WithoutEdgesKeepsTheRectangle) {
    const cv::Mat blank(600, 800, CV_8UC3, cv::Scalar::all(128));
    const cv::RotatedRect rect({400, 300}, {500, 300}, -30);
    const PerspectiveCut cut = BuildPerspective(blank, rect);
    ASSERT_FALSE(cut.transform.empty());
    std::array<cv::Point2f, 4> own = RotatedRectCornerPoints(rect);
    for (const cv::Point2f& corner : cut.corners) {
        double nearest = 1e9;
        for (const cv::Point2f& p : own)
            nearest = std::min(nearest, cv::norm(corner - p));
        EXPECT_LT(nearest, 1.0) << corner;
    }
    EXPECT_NEAR(cut.size.width, 500, 1);
    EXPECT_NEAR(cut.size.height, 300, 1);
}

TEST(BuildPerspective, OutsideTheFrameComesOutBlack) {
    const cv::Mat white(400, 400, CV_8UC3, cv::Scalar::all(255));
    const cv::Mat warped = WarpPerspectiveCut(
        white, BuildPerspective(white, cv::RotatedRect({0, 200}, {200, 100}, 0)));
    ASSERT_EQ(warped.size(), cv::Size(200, 100));
    EXPECT_EQ(warped.at<cv::Vec3b>(50, 10), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(warped.at<cv::Vec3b>(50, 190), cv::Vec3b(255, 255, 255));
}

// The warp samples as OpenCV's bilinear warp with a black border does, up to a 1/32 pixel
// step in the odd position: on noise, few values differ and none by much. Colour and gray
// frames; pages tilted, partly off the frame, wholly off it, and a singular transform.
struct WarpCase {
    const char* name;
    int type;
    std::array<cv::Point2f, 4> corners;  // in the frame, for the output's corners
};

class WarpLikeOpenCV : public testing::TestWithParam<WarpCase> {};

TEST_P(WarpLikeOpenCV, SamplesAsOpenCVDoes) {
    cv::Mat noise(300, 400, GetParam().type);
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(256));
    const cv::Point2f output[4] = {{0, 0}, {239, 0}, {239, 159}, {0, 159}};
    PerspectiveCut cut;
    cut.transform = cv::getPerspectiveTransform(GetParam().corners.data(), output);
    cut.size = cv::Size(240, 160);

    const cv::Mat warped = WarpPerspectiveCut(noise, cut);
    cv::Mat expected;
    cv::warpPerspective(noise, expected, cut.transform, cut.size, cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar());
    ASSERT_EQ(warped.size(), expected.size());
    ASSERT_EQ(warped.type(), expected.type());
    cv::Mat difference;
    cv::absdiff(warped.reshape(1), expected.reshape(1), difference);
    double largest = 0;
    cv::minMaxLoc(difference, nullptr, &largest);
    EXPECT_LE(largest, 255 / 16);
    EXPECT_LE(cv::countNonZero(difference), static_cast<int>(difference.total() / 50));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, WarpLikeOpenCV,
    testing::Values(
        WarpCase{"ColourTilted", CV_8UC3, {{{60, 40}, {350, 20}, {380, 270}, {30, 250}}}},
        WarpCase{"GrayTilted", CV_8UC1, {{{60, 40}, {350, 20}, {380, 270}, {30, 250}}}},
        WarpCase{"ColourPartlyOff", CV_8UC3, {{{-80, -50}, {450, 10}, {420, 330}, {10, 290}}}},
        WarpCase{
            "ColourWhollyOff", CV_8UC3, {{{900, 900}, {1200, 900}, {1200, 1100}, {900, 1100}}}},
        WarpCase{"ColourEnlarged", CV_8UC3, {{{100, 100}, {130, 100}, {130, 120}, {100, 120}}}},
        WarpCase{"ColourMirrored", CV_8UC3, {{{350, 20}, {60, 40}, {30, 250}, {380, 270}}}}),
    [](const testing::TestParamInfo<WarpCase>& info) { return std::string(info.param.name); });

TEST(WarpPerspectiveCut, SingularTransformGivesAPictureOfTheRightSize) {
    const cv::Mat image(50, 60, CV_8UC3, cv::Scalar(10, 20, 30));
    PerspectiveCut cut;
    cut.transform = cv::Mat::zeros(3, 3, CV_64F);
    cut.size = cv::Size(20, 10);
    const cv::Mat warped = WarpPerspectiveCut(image, cut);
    EXPECT_EQ(warped.size(), cut.size);
}

TEST(BuildPerspective, TrimShrinksTheOutput) {
    const cv::Mat blank(600, 800, CV_8UC3, cv::Scalar::all(128));
    const cv::RotatedRect rect({400, 300}, {500, 300}, -90);
    const PerspectiveCut plain = BuildPerspective(blank, rect);
    const PerspectiveCut trimmed = BuildPerspective(blank, rect, 3, 9, 8.0, 10);
    EXPECT_EQ(trimmed.size, plain.size - cv::Size(20, 20));
}

TEST(BuildPerspective, UnusableInputGivesNoTransform) {
    const cv::Mat image(300, 300, CV_8UC3, cv::Scalar::all(100));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(BuildPerspective(cv::Mat(), cv::RotatedRect({1, 1}, {5, 5}, 0)).transform.empty());
    EXPECT_TRUE(
        BuildPerspective(image, cv::RotatedRect({150, 150}, {50, 50}, nan)).transform.empty());
    EXPECT_TRUE(BuildPerspective(image, cv::RotatedRect({150, 150}, {0, 50}, 0)).transform.empty());
    EXPECT_TRUE(
        BuildPerspective(cv::Mat(300, 300, CV_8UC2), cv::RotatedRect({150, 150}, {50, 50}, 0))
            .transform.empty());
    EXPECT_TRUE(BuildPerspective(image, cv::RotatedRect({150, 150}, {50, 50}, 0), 3, 9, 8.0, 0, 1e6)
                    .transform.empty());
    EXPECT_TRUE(WarpPerspectiveCut(image, PerspectiveCut{}).empty());
    // One pixel: a transform, and a cut of at most one pixel, without failing.
    const cv::Mat pixel(1, 1, CV_8UC3, cv::Scalar::all(9));
    const PerspectiveCut tiny = BuildPerspective(pixel, cv::RotatedRect({0, 0}, {1, 1}, 0));
    EXPECT_LE(WarpPerspectiveCut(pixel, tiny).total(), 1u);
}

// A page filling the whole frame: the rectangle is the frame, and its sides stay on the
// frame's edges rather than moving onto print.
TEST(BuildPerspective, PageCoveringTheWholeFrameKeepsTheFrame) {
    cv::Mat page(600, 800, CV_8UC3, cv::Scalar::all(230));
    for (int y = 60; y < 560; y += 40)
        cv::line(page, {80, y}, {720, y}, cv::Scalar::all(30), 6);
    const cv::RotatedRect frame({400, 300}, {800, 600}, 0);
    const PerspectiveCut cut = BuildPerspective(page, frame);
    ASSERT_FALSE(cut.transform.empty());
    EXPECT_GT(fixtures::IoU(cut.corners, RotatedRectCornerPoints(frame)), 0.97);
}

// Rectangles far outside the frame, huge, thin or tiny, on noise full of short edges and on
// crossing stripes: always a transform, and corners that are a page the rectangle may enclose
// (convex, no vanishing side, about the rectangle's area, near it), else the rectangle's own,
// never a quadrilateral folding over itself or spreading far beyond the rectangle.
TEST(BuildPerspective, AbsurdRectanglesKeepAPageShape) {
    cv::Mat noise(300, 400, CV_8UC3);
    cv::RNG(7).fill(noise, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(256));
    cv::Mat stripes(300, 400, CV_8UC3, cv::Scalar::all(200));
    for (int k = 0; k < 40; ++k) {
        cv::line(stripes, {k * 10, 0}, {400 - k * 10, 300}, cv::Scalar::all(k % 2 ? 20 : 250), 2);
    }
    const cv::RotatedRect rects[] = {
        {{5000, 5000}, {300, 200}, -30}, {{200, 150}, {1e5f, 1e5f}, -45},
        {{200, 150}, {390, 1}, -89.9f},  {{200, 150}, {1, 1}, 0},
        {{-50, 150}, {200, 400}, -10},   {{200, 150}, {400, 300}, 0},
        {{200, 150}, {30, 30}, 0},       {{200, 150}, {3, 300}, -45},
        {{398, 298}, {8, 8}, 0},         {{200, 150}, {60, 20}, -60}};
    for (const cv::Mat& image : {noise, stripes}) {
        for (const cv::RotatedRect& rect : rects) {
            SCOPED_TRACE(testing::Message()
                         << rect.center << " " << rect.size << " " << rect.angle);
            const PerspectiveCut cut = BuildPerspective(image, rect);
            ASSERT_FALSE(cut.transform.empty());
            const std::vector<cv::Point2f> corners(cut.corners.begin(), cut.corners.end());
            const double shorter = std::min(rect.size.width, rect.size.height);
            const cv::Rect2f bounds = rect.boundingRect2f();
            for (int k = 0; k < 4; ++k) {
                ASSERT_TRUE(std::isfinite(corners[k].x) && std::isfinite(corners[k].y));
                EXPECT_GE(cv::norm(corners[(k + 1) % 4] - corners[k]), 1);
                EXPECT_GE(corners[k].x, bounds.x - shorter);
                EXPECT_LE(corners[k].x, bounds.br().x + shorter);
                EXPECT_GE(corners[k].y, bounds.y - shorter);
                EXPECT_LE(corners[k].y, bounds.br().y + shorter);
            }
            EXPECT_TRUE(cv::isContourConvex(corners));
            const double area = cv::contourArea(corners) / rect.size.area();
            EXPECT_GE(area, 0.5);
            EXPECT_LE(area, 1.5);
        }
    }
}

TEST(HoughStrongestLine, FindsTheLineInItsAngleRange) {
    cv::Mat binary = cv::Mat::zeros(200, 300, CV_8U);
    // The line x * cos(t) + y * sin(t) = 120 with t = 95 degrees: nearly horizontal.
    const double t = 95 * kPi / 180;
    for (int x = 0; x < 300; ++x) {
        const int y = cvRound((120 - x * std::cos(t)) / std::sin(t));
        if (y >= 0 && y < 200)
            binary.at<uchar>(y, x) = 255;
    }
    NormalLine line;
    ASSERT_TRUE(HoughStrongestLine(binary, 100, 1.0, 0.2 * kPi / 180, 85 * kPi / 180,
                                   105 * kPi / 180, line));
    EXPECT_NEAR(line.theta, t, 0.005);
    EXPECT_NEAR(line.rho, 120, 1.5);

    // Outside the searched angles, or with more votes asked than pixels: no line.
    EXPECT_FALSE(HoughStrongestLine(binary, 100, 1.0, 0.2 * kPi / 180, 0, 20 * kPi / 180, line));
    EXPECT_FALSE(HoughStrongestLine(binary, 400, 1.0, 0.2 * kPi / 180, 85 * kPi / 180,
                                    105 * kPi / 180, line));
    EXPECT_FALSE(HoughStrongestLine(cv::Mat::zeros(50, 50, CV_8U), 1, 1.0, 0.01, 0, 1, line));
    EXPECT_FALSE(HoughStrongestLine(cv::Mat(), 1, 1.0, 0.01, 0, 1, line));
    EXPECT_FALSE(HoughStrongestLine(binary, 1, 0.0, 0.01, 0, 1, line));
}

TEST(HoughStrongestLine, WeightsGrayPixelsByTheirValue) {
    // A pixel of 255 votes once, any other non-zero pixel with its value: 200 pixels of value
    // 2 outweigh 150 pixels of 255.
    cv::Mat binary = cv::Mat::zeros(100, 200, CV_8U);
    binary.row(30).colRange(0, 150).setTo(255);
    binary.row(70).colRange(0, 200).setTo(2);
    NormalLine line;
    ASSERT_TRUE(HoughStrongestLine(binary, 10, 1.0, 0.01, 80 * kPi / 180, 100 * kPi / 180, line));
    EXPECT_NEAR(line.rho, 70, 1);
}

}  // namespace
}  // namespace lumigrab
