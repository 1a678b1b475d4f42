// Detection on synthetic photographs with known corners (scene_fixtures.h): pages seen at 20
// to 40 degrees from vertical on wood, on a paper-coloured desk, on dark cloth and among
// clutter; pages filling the frame or running off it; several cards seen at an angle. The
// deformation-mode corners are the perspective refinement's. Every case prints its figures.
#include "detect_fixtures.h"
#include "imaging/DocumentDetection.h"
#include "imaging/MultiDocument.h"
#include "imaging/OutlineGeometry.h"
#include "imaging/Perspective.h"
#include "scene_fixtures.h"

#include <gtest/gtest.h>

#include <iostream>

namespace lumigrab {
namespace {

using fixtures::Desk;
using fixtures::IoU;
using fixtures::Scene;
using fixtures::SceneSpec;

using Polygon = std::vector<cv::Point2d>;

// Copies the four corners into a double-precision polygon in the same order, which is the form IoU
// and the clipping helper take.
Polygon ToPolygon(const std::array<cv::Point2f, 4>& corners) {
    return {corners.begin(), corners.end()};
}

// The part of the page inside the frame: what an outline of a page running off it can cover.
Polygon VisiblePart(const fixtures::Corners& page, cv::Size frame) {
    // The frame as a polygon running from the top-left corner around to the bottom-left one.
    // Clipping the page against it keeps only the area the picture shows, so a page running off
    // the frame is not judged on area no outline could reach.
    const Polygon whole = {{0, 0},
                           {static_cast<double>(frame.width), 0},
                           {static_cast<double>(frame.width), static_cast<double>(frame.height)},
                           {0, static_cast<double>(frame.height)}};
    return fixtures::ClipConvex(ToPolygon(page), whole);
}

// The share of the perspective cut's outer border (2 % of its width and height) whose pixels
// come from outside the page: desk left in the cut.
double DeskInBorder(const PerspectiveCut& cut, const Polygon& page) {
    // The inverse maps each pixel of the cut back to the point of the photo it was sampled from.
    const cv::Mat back = cut.transform.inv();
    std::vector<cv::Point2f> polygon(page.begin(), page.end());
    // The band is 2 % of each side but never less than one pixel: a 1000 x 700 cut gets a band of
    // 20 pixels left and right and 14 at top and bottom.
    const int bandX = std::max(1, cut.size.width / 50), bandY = std::max(1, cut.size.height / 50);
    int border = 0, desk = 0;
    for (int y = 0; y < cut.size.height; ++y) {
        for (int x = 0; x < cut.size.width; ++x) {
            // Pixels inside the band are skipped, so only the outer border is counted.
            if (x >= bandX && x < cut.size.width - bandX && y >= bandY &&
                y < cut.size.height - bandY)
                continue;
            std::vector<cv::Point2f> source;
            // Each pixel is mapped at its centre, hence the half-pixel offset.
            cv::perspectiveTransform(std::vector<cv::Point2f>{cv::Point2f(x + 0.5f, y + 0.5f)},
                                     source, back);
            ++border;
            // With measureDist false, pointPolygonTest gives a negative value only for points
            // outside the polygon, so a source point lying on the page's edge counts as page, not
            // desk.
            desk += cv::pointPolygonTest(polygon, source[0], false) < 0;
        }
    }
    // An empty cut has no border pixels and counts as all desk, which fails the below-1 % check.
    return border ? static_cast<double>(desk) / border : 1;
}

// A rectangle covering the whole frame, unturned, used when detection finds nothing.
cv::RotatedRect WholeFrame(cv::Size frame) {
    return {cv::Point2f(frame.width / 2.0f, frame.height / 2.0f), cv::Size2f(frame), 0};
}

// Builds a scene spec from the given fields only; every other field keeps its SceneSpec default.
SceneSpec Angled(const char* name, Desk desk, double tilt, double turn, unsigned seed,
                 bool hand = false) {
    SceneSpec spec;
    spec.name = name;
    spec.desk = desk;
    spec.tilt = tilt;
    spec.turn = turn;
    spec.seed = seed;
    spec.hand = hand;
    return spec;
}

SceneSpec Filling(const char* name, Desk desk, double tilt, double share, cv::Point2d shift,
                  unsigned seed) {
    // Frame-filling scenes share a fixed turn of 3 and differ in tilt, page share and shift.
    SceneSpec spec = Angled(name, desk, tilt, 3, seed);
    spec.pageShare = share;
    spec.shift = shift;
    return spec;
}

// gtest appends this to each test name, so every case in a suite needs a distinct name made only
// of letters, digits and underscores.
std::string SceneName(const testing::TestParamInfo<SceneSpec>& info) {
    return info.param.name;
}

class AngledPage : public testing::TestWithParam<SceneSpec> {};

TEST_P(AngledPage, DeformationCutFollowsThePage) {
    const Scene scene = fixtures::RenderScene(GetParam());
    cv::RotatedRect document;
    // Detection must succeed before the cut can be measured; a failure ends this case here.
    ASSERT_TRUE(DetectDocument(scene.image, {}, document));
    const PerspectiveCut cut = BuildPerspective(scene.image, document);
    ASSERT_FALSE(cut.transform.empty());
    const Polygon page = ToPolygon(scene.corners);
    // The refined corners are compared with the rendered page's true corners, and the same cut is
    // then checked for desk left in its border.
    const double iou = IoU(ToPolygon(cut.corners), page);
    const double desk = DeskInBorder(cut, page);
    std::cout << GetParam().name << ": deformation corners IoU " << iou << ", desk in border "
              << desk << "\n";
    EXPECT_GE(iou, 0.9);
    EXPECT_LT(desk, 0.01);
}

// Each case has its own seed, so every scene is rendered differently.
INSTANTIATE_TEST_SUITE_P(Scenes, AngledPage,
                         testing::Values(Angled("Wood20", Desk::kWood, 20, 4, 11),
                                         Angled("Wood40", Desk::kWood, 40, -8, 12),
                                         Angled("PaperDesk30", Desk::kPaperColoured, 30, 15, 13),
                                         Angled("PaperDesk40", Desk::kPaperColoured, 40, -6, 14),
                                         Angled("Cloth35", Desk::kDarkCloth, 35, 10, 15),
                                         Angled("Clutter25", Desk::kClutter, 25, -12, 16)),
                         SceneName);

class PageWithSomethingJoined : public testing::TestWithParam<SceneSpec> {};

// Like Angled, but with the page's share of the frame set as well.
SceneSpec Joined(const char* name, Desk desk, double tilt, double turn, double share, unsigned seed,
                 bool hand) {
    SceneSpec spec = Angled(name, desk, tilt, turn, seed, hand);
    spec.pageShare = share;
    return spec;
}

// A hand holding the page's lower edge, or clutter touching the page, joins the page's
// outline; the rectangle around both would hold a wedge of desk, and its corners would be
// the hand's or the clutter's.
TEST_P(PageWithSomethingJoined, OutlineHoldsThePageAlone) {
    const Scene scene = fixtures::RenderScene(GetParam());
    cv::RotatedRect document;
    ASSERT_TRUE(DetectDocument(scene.image, {}, document));
    const Polygon page = ToPolygon(scene.corners);
    // The detected rectangle is held to 0.85, a lower bar than the 0.9 set for the perspective
    // corners built from it.
    const double outline = IoU(ToPolygon(RotatedRectCornerPoints(document)), page);
    const double corners = IoU(ToPolygon(BuildPerspective(scene.image, document).corners), page);
    std::cout << GetParam().name << ": outline IoU " << outline << ", deformation corners IoU "
              << corners << "\n";
    EXPECT_GE(outline, 0.85);
    EXPECT_GE(corners, 0.9);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, PageWithSomethingJoined,
    testing::Values(Joined("HandOnWood", Desk::kWood, 20, -10, 0.55, 500, true),
                    Joined("HandOnPaperDesk", Desk::kPaperColoured, 27, -5, 0.6, 501, true),
                    Joined("HandOnCloth", Desk::kDarkCloth, 34, 0, 0.65, 502, true),
                    Joined("HandAmongPrintLines", Desk::kWood, 23, -5, 0.6, 509, true),
                    Joined("HandAmongPrintLinesOnPaperDesk", Desk::kPaperColoured, 30, 0, 0.65, 510,
                           true),
                    Joined("ClutterOverTheSide", Desk::kClutter, 33, -1, 0.6, 602, false),
                    Joined("ClutterAcrossThePage", Desk::kClutter, 28, 4, 0.65, 607, false)),
    SceneName);

class PageFillingTheFrame : public testing::TestWithParam<SceneSpec> {};

// A false inner rectangle (a text block, the table, the footer rule) would cover a fifth of
// the page or less.
TEST_P(PageFillingTheFrame, OutlineCoversTheVisiblePage) {
    const Scene scene = fixtures::RenderScene(GetParam());
    const cv::Size frame = scene.image.size();
    cv::RotatedRect document;
    // If detection fails, the whole frame stands in, so the perspective refinement is still
    // measured; the outline IoU then compares the frame itself with the visible page.
    if (!DetectDocument(scene.image, {}, document))
        document = WholeFrame(frame);
    // Both IoUs are taken against the visible part of the page rather than the whole page.
    const Polygon visible = VisiblePart(scene.corners, frame);
    const double outline = IoU(ToPolygon(RotatedRectCornerPoints(document)), visible);
    const double corners = IoU(ToPolygon(BuildPerspective(scene.image, document).corners), visible);
    std::cout << GetParam().name << ": outline IoU " << outline << ", deformation corners IoU "
              << corners << "\n";
    EXPECT_GE(outline, 0.88);
    EXPECT_GE(corners, 0.9);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, PageFillingTheFrame,
    testing::Values(Filling("OffTopAndBottom", Desk::kWood, 0, 1.3, {0, 0}, 21),
                    Filling("OffTopAndBottomAtAnAngle", Desk::kDarkCloth, 25, 1.3, {0, 0}, 22),
                    Filling("OffTwoEdges", Desk::kWood, 0, 1.0, {0.25, 0.2}, 23),
                    Filling("OffTwoEdgesAtAnAngle", Desk::kClutter, 25, 1.0, {0.25, 0.2}, 24),
                    Filling("OffThreeEdges", Desk::kPaperColoured, 0, 1.05, {0, 0.25}, 25),
                    Filling("OffThreeEdgesAtAnAngle", Desk::kWood, 25, 1.05, {0, 0.25}, 26),
                    Filling("OffLeftEdge", Desk::kWood, 0, 1.1, {-0.3, 0}, 27)),
    SceneName);

class CardsAtAnAngle : public testing::TestWithParam<int> {};

TEST_P(CardsAtAnAngle, EachCardGetsItsOwnQuadrilateral) {
    // The seed depends on the card count, so the two- and three-card scenes differ.
    SceneSpec spec = Angled("Cards", Desk::kDarkCloth, 30, -4, 30 + GetParam());
    spec.cards = GetParam();
    spec.pageShare = 0.2;
    const Scene scene = fixtures::RenderScene(spec);

    std::vector<cv::RotatedRect> documents;
    ASSERT_TRUE(DetectDocuments(scene.image, {}, documents));
    // There must be exactly one detected rectangle per card before any card is matched.
    ASSERT_EQ(documents.size(), scene.cards.size());
    for (const fixtures::Corners& card : scene.cards) {
        double best = 0;
        for (const cv::RotatedRect& document : documents) {
            // Each card is scored by the best IoU any detection's refined corners reach against
            // it, so the order of the detections does not matter.
            best = std::max(best, IoU(BuildPerspective(scene.image, document).corners, card));
        }
        std::cout << GetParam() << " cards: deformation corners IoU " << best << "\n";
        EXPECT_GE(best, 0.9);
    }
    std::vector<cv::Mat> cuts;
    // Cutting the documents out must also give one image per card.
    CutDocuments(scene.image, {}, true, {}, cuts);
    EXPECT_EQ(cuts.size(), scene.cards.size());
}

INSTANTIATE_TEST_SUITE_P(Scenes, CardsAtAnAngle, testing::Values(2, 3),
                         [](const testing::TestParamInfo<int>& info) {
                             // Names the cases "2Cards" and "3Cards".
                             return std::to_string(info.param) + "Cards";
                         });

}  // namespace
}  // namespace lumigrab
