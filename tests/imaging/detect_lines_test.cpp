// Pages found from straight edge lines when their closed outline is broken: a card held by a
// hand of the same brightness, over clutter that reaches the frame border.
#include "detect_fixtures.h"
#include "imaging/DocumentDetection.h"
#include "imaging/EdgeStrength.h"
#include "imaging/LineQuadrilateral.h"

#include <gtest/gtest.h>

namespace lumigrab {
namespace {

using fixtures::DrawPage;
using fixtures::IoU;
using fixtures::Plate;

const cv::Size kFrame(1600, 1200);

// The reduced frame's step image and edge map, as detection makes them.
struct ReducedScene {
    cv::Mat steps;
    cv::Mat edges;
    double innerArea;
};

ReducedScene Reduce(const cv::Mat& scene) {
    const cv::Mat reduced = ReduceForDetection(scene, 0.2);
    return {StepImage(reduced), ThresholdEdges(EdgeStrength(reduced, 9, 3), 8.0),
            0.0325 * reduced.rows * reduced.cols};
}

TEST(DetectLines, CardHeldByAHandOverClutterIsFoundWhole) {
    cv::Mat scene = Plate(kFrame);
    // Clutter from the top border down onto the card, and a hand as light as the card coming
    // in from the left border over its lower left part: no closed outline is left around it.
    cv::rectangle(scene, cv::Rect(700, 0, 160, 340), cv::Scalar(150, 150, 150), cv::FILLED);
    const cv::RotatedRect card({850, 600}, {800, 520}, -8);
    DrawPage(scene, card);
    cv::ellipse(scene, cv::RotatedRect({300, 840}, {720, 170}, 8), cv::Scalar(235, 235, 235),
                cv::FILLED, cv::LINE_AA);

    cv::RotatedRect document;
    ASSERT_TRUE(DetectDocument(scene, {}, document));
    EXPECT_GT(IoU(document, card), 0.93);
}

TEST(DetectLines, QuadrilateralNeedsABrightnessStepAlongItsSides) {
    // The same rectangle once as a light card on the plate and once as thin printed rules on
    // white paper: rules are lines with paper on both sides, not a page edge.
    const cv::Rect shape(400, 300, 800, 560);
    cv::Mat card = Plate(kFrame);
    cv::rectangle(card, shape, cv::Scalar(235, 235, 235), cv::FILLED);
    cv::Mat rules(kFrame, CV_8UC3, cv::Scalar(235, 235, 235));
    cv::rectangle(rules, shape, cv::Scalar(30, 30, 30), 8);
    cv::line(rules, {400, 580}, {1200, 580}, cv::Scalar(30, 30, 30), 8);

    QuadrilateralSearch search;
    std::vector<cv::Point> corners;
    const ReducedScene onPlate = Reduce(card);
    search.minimumArea = onPlate.innerArea;
    ASSERT_TRUE(FindLineQuadrilateral(onPlate.steps, onPlate.edges, search, corners));
    const cv::Rect found = cv::boundingRect(corners);
    EXPECT_NEAR(found.x, shape.x / 5, 2);
    EXPECT_NEAR(found.y, shape.y / 5, 2);
    EXPECT_NEAR(found.br().x, shape.br().x / 5, 2);
    EXPECT_NEAR(found.br().y, shape.br().y / 5, 2);

    const ReducedScene printed = Reduce(rules);
    EXPECT_FALSE(FindLineQuadrilateral(printed.steps, printed.edges, search, corners));
    EXPECT_TRUE(corners.empty());
}

TEST(DetectLines, SideAlongTheFrameBorderShowsNoStep) {
    // A card run off the left border: its left side is the border itself, with nothing
    // outside to compare. The same card moved inside shows a step all around.
    for (const int left : {0, 500}) {
        cv::Mat scene = Plate(kFrame);
        cv::rectangle(scene, cv::Rect(left, 300, 1000, 560), cv::Scalar(235, 235, 235), cv::FILLED);
        const cv::Mat steps = StepImage(ReduceForDetection(scene, 0.2));
        const double x0 = left / 5.0, x1 = (left + 1000) / 5.0;
        const double weakest = WeakestSideStep(steps, {{x0, 60}, {x1, 60}, {x1, 172}, {x0, 172}});
        if (left == 0)
            EXPECT_LT(weakest, 0.1);
        else
            EXPECT_GT(weakest, 0.9);
        EXPECT_EQ(WeakestSideStep(steps, {{x0, 60}, {x1, 60}}), 0);
    }
}

}  // namespace
}  // namespace lumigrab
