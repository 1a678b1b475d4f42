// Geometry behind the detection: corners, angle range, the upright-box refinement, closing
// corner pieces, dropping stray border pieces, and merging overlapping outlines.
#include "detect_fixtures.h"
#include "imaging/OutlineGeometry.h"
#include "imaging/OutlinePasses.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace lumigrab {
namespace {

// The measure the photo tests rely on: a trapezoid against the rectangle sharing three of
// its corners, a shape against itself, shapes apart.
TEST(OutlineGeometry, FixtureIoUOfQuadrilaterals) {
    const std::array<cv::Point2f, 4> trapezoid = {{{0, 0}, {100, 0}, {100, 50}, {20, 50}}};
    const std::array<cv::Point2f, 4> rectangle = {{{0, 0}, {100, 0}, {100, 50}, {0, 50}}};
    const std::array<cv::Point2f, 4> apart = {{{200, 0}, {300, 0}, {300, 50}, {200, 50}}};
    EXPECT_NEAR(fixtures::IoU(trapezoid, rectangle), 4500.0 / 5000.0, 1e-6);
    EXPECT_NEAR(fixtures::IoU(rectangle, trapezoid), 4500.0 / 5000.0, 1e-6);
    EXPECT_NEAR(fixtures::IoU(trapezoid, trapezoid), 1.0, 1e-6);
    EXPECT_EQ(fixtures::IoU(rectangle, apart), 0.0);
}

TEST(OutlineGeometry, ClosedCornerListTurnsAboutTheCentre) {
    const std::vector<cv::Point> corners =
        ClosedCornerList(cv::RotatedRect({100, 50}, {40, 20}, 0));
    const std::vector<cv::Point> expected = {{80, 40}, {120, 40}, {120, 60}, {80, 60}, {80, 40}};
    EXPECT_EQ(corners, expected);
    // A quarter turn maps the first corner (-20, -10) to (10, -20) about the centre.
    EXPECT_EQ(ClosedCornerList(cv::RotatedRect({100, 50}, {40, 20}, 90))[0], cv::Point(110, 30));
}

TEST(OutlineGeometry, NormalizeAngleKeepsTheShapeInMinusNinetyToZero) {
    for (const float angle : {90.0f, 60.0f, 0.0f, -30.0f, -90.0f, -120.0f, 179.0f}) {
        const cv::RotatedRect rect({50, 50}, {40, 10}, angle);
        const cv::RotatedRect normal = NormalizeAngle(rect);
        EXPECT_GE(normal.angle, -90.0f) << angle;
        EXPECT_LT(normal.angle, 0.0f) << angle;
        const std::array<cv::Point2f, 4> a = RotatedRectCornerPoints(rect);
        const std::array<cv::Point2f, 4> b = RotatedRectCornerPoints(normal);
        std::vector<cv::Point2f> both;
        EXPECT_NEAR(cv::intersectConvexConvex(std::vector<cv::Point2f>(a.begin(), a.end()),
                                              std::vector<cv::Point2f>(b.begin(), b.end()), both),
                    400, 0.01)
            << angle;
    }
}

TEST(OutlineGeometry, RefineByBoxReplacesSkewedFits) {
    const cv::Rect box(0, 0, 100, 100);
    // Well inside the box: kept.
    const cv::RotatedRect inside({50, 50}, {80, 60}, -10);
    EXPECT_EQ(RefineByBox(inside, box).angle, inside.angle);
    // A corner sticks out by more than half the short side: the upright box instead.
    const cv::RotatedRect skewed({50, 50}, {160, 20}, -45);
    const cv::RotatedRect refined = RefineByBox(skewed, box);
    EXPECT_EQ(refined.angle, 0.0f);
    EXPECT_EQ(refined.center, cv::Point2f(50, 50));
    EXPECT_EQ(refined.size, cv::Size2f(100, 100));
}

TEST(OutlineGeometry, CloseCornerPieceRunsThroughTheImageCorner) {
    // An L-shaped edge from the top border down and across to the left border: the outline
    // of a page pushed into the top-left corner of a 100 x 80 map.
    cv::Mat map = cv::Mat::zeros(80, 100, CV_8U);
    cv::line(map, {60, 0}, {60, 50}, cv::Scalar(255), 3);
    cv::line(map, {60, 50}, {0, 50}, cv::Scalar(255), 3);
    std::vector<std::vector<cv::Point>> outlines;
    cv::findContours(map, outlines, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    ASSERT_EQ(outlines.size(), 1u);

    const std::vector<cv::Point> closed = CloseCornerPiece(outlines[0], 0, 100, 80);
    EXPECT_EQ(closed.back(), cv::Point(0, 0));
    // The polygon covers the page (about 61 x 51) and not just the edge line.
    EXPECT_NEAR(cv::contourArea(closed), 61.0 * 51.0, 200);
    EXPECT_GE(cv::pointPolygonTest(closed, cv::Point2f(30, 25), false), 0);
}

TEST(OutlineGeometry, ClockwiseFromTopLeftOnScreen) {
    const std::array<cv::Point2f, 4> shuffled = {{{90, 80}, {10, 12}, {12, 78}, {95, 5}}};
    const std::array<cv::Point2f, 4> expected = {{{10, 12}, {95, 5}, {90, 80}, {12, 78}}};
    EXPECT_EQ(ClockwiseFromTopLeft(shuffled), expected);
}

std::vector<Outline> BoxOutlines(const std::vector<cv::Rect>& boxes) {
    std::vector<Outline> outlines;
    for (const cv::Rect& b : boxes) {
        outlines.push_back({b.tl(),
                            {b.x + b.width - 1, b.y},
                            b.br() - cv::Point(1, 1),
                            {b.x, b.y + b.height - 1}});
    }
    return outlines;
}

struct MergeCase {
    const char* name;
    std::vector<cv::Rect> boxes;
    size_t remaining;
};

void PrintTo(const MergeCase& c, std::ostream* os) {
    *os << c.name;
}

class MergeOverlapping : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeOverlapping, JoinsOutlinesSharingHalfABox) {
    std::vector<Outline> outlines = BoxOutlines(GetParam().boxes);
    MergeOverlappingOutlines(outlines);
    EXPECT_EQ(outlines.size(), GetParam().remaining);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, MergeOverlapping,
    ::testing::Values(MergeCase{"Apart", {{0, 0, 100, 100}, {200, 0, 100, 100}}, 2},
                      MergeCase{"HalfOfTheSmaller", {{0, 0, 100, 100}, {50, 0, 20, 100}}, 1},
                      MergeCase{"HalfOfEqualBoxes", {{0, 0, 100, 100}, {50, 0, 100, 100}}, 1},
                      MergeCase{"JustUnderHalf", {{0, 0, 100, 100}, {52, 0, 100, 100}}, 2},
                      // The first two merge; their joint box then takes in the third.
                      MergeCase{
                          "Chain", {{0, 0, 100, 100}, {40, 0, 100, 100}, {120, 0, 40, 100}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct StrayCase {
    const char* name;
    std::vector<cv::Rect> boxes;  // on a 100 x 200 map
    std::vector<cv::Rect> kept;
};

void PrintTo(const StrayCase& c, std::ostream* os) {
    *os << c.name;
}

class StrayBorderPieces : public ::testing::TestWithParam<StrayCase> {};

TEST_P(StrayBorderPieces, DropsBorderPiecesApartFromABrokenPage) {
    std::vector<Outline> outlines = BoxOutlines(GetParam().boxes);
    DropStrayBorderPieces(outlines, {100, 200});
    std::vector<cv::Rect> kept;
    for (const Outline& outline : outlines)
        kept.push_back(cv::boundingRect(outline));
    EXPECT_EQ(kept, GetParam().kept);
}

// Page pieces: the lower half reaching the right border, and two strips above it.
const cv::Rect kLower{5, 60, 95, 60};
const cv::Rect kLeftStrip{5, 10, 20, 90};
const cv::Rect kRightStrip{80, 10, 10, 40};

INSTANTIATE_TEST_SUITE_P(
    Pieces, StrayBorderPieces,
    ::testing::Values(
        StrayCase{"DeskCornerDropped",
                  {kLower, {60, 150, 40, 50}, kRightStrip, kLeftStrip},
                  {kLower, kRightStrip, kLeftStrip}},
        // Apart from the page but not at the border: could be a second page, kept.
        StrayCase{"InnerPieceKept",
                  {kLower, {60, 150, 30, 40}, kRightStrip, kLeftStrip},
                  {kLower, {60, 150, 30, 40}, kRightStrip, kLeftStrip}},
        // Touching the others' box: part of the page.
        StrayCase{"OverlappingBorderPieceKept",
                  {kLower, {60, 110, 40, 90}, kLeftStrip},
                  {kLower, {60, 110, 40, 90}, kLeftStrip}},
        // Two pieces: no telling which is the page.
        StrayCase{"TwoPiecesKept", {kLower, {60, 150, 40, 50}}, {kLower, {60, 150, 40, 50}}},
        // Side by side, both outer pieces lie apart from the others: separate objects.
        StrayCase{"SeparateObjectsKept",
                  {{0, 80, 20, 40}, {40, 80, 20, 40}, {80, 80, 20, 40}},
                  {{0, 80, 20, 40}, {40, 80, 20, 40}, {80, 80, 20, 40}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClearBorderConnected, RemovesWhatTouchesTheBorderAndKeepsTheRest) {
    cv::Mat map = cv::Mat::zeros(50, 50, CV_8U);
    map(cv::Rect(1, 10, 10, 3)).setTo(255);    // next to the border: cleared
    map(cv::Rect(20, 20, 10, 10)).setTo(255);  // inside: kept
    map(cv::Rect(40, 40, 10, 10)).setTo(126);  // reaches the border: cleared
    map(cv::Rect(10, 35, 5, 5)).setTo(125);    // not bright enough to spread, kept
    map.at<uchar>(0, 0) = 90;                  // the border itself always goes
    ClearBorderConnected(map);
    EXPECT_EQ(cv::countNonZero(map(cv::Rect(0, 0, 12, 14))), 0);
    EXPECT_EQ(cv::countNonZero(map(cv::Rect(20, 20, 10, 10))), 100);
    EXPECT_EQ(cv::countNonZero(map(cv::Rect(40, 40, 10, 10))), 0);
    EXPECT_EQ(cv::countNonZero(map(cv::Rect(10, 35, 5, 5))), 25);
}

}  // namespace
}  // namespace lumigrab
