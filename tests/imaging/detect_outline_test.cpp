// Finding pages on a plate: pages inside the frame, pages cut off by the frame edges,
// several documents, and inputs that carry no page at all.
#include "detect_fixtures.h"
#include "imaging/DocumentDetection.h"
#include "imaging/OutlineGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumigrab {
namespace {

using fixtures::ClipConvex;
using fixtures::DrawPage;
using fixtures::IoU;
using fixtures::Plate;

const cv::Size kFrame(1600, 1200);

TEST(DetectOutline, PageTurnedOnDarkPlateGivesOneCandidate) {
    cv::Mat scene = Plate(kFrame);
    const cv::RotatedRect page({800, 600}, {900, 640}, 10);
    DrawPage(scene, page);

    std::vector<cv::RotatedRect> candidates;
    ASSERT_TRUE(FindOutlineCandidates(scene, {}, candidates));
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_GT(IoU(candidates[0], page), 0.95);
    EXPECT_GE(candidates[0].angle, -90.0f);
    EXPECT_LT(candidates[0].angle, 0.0f);

    cv::RotatedRect document;
    ASSERT_TRUE(DetectDocument(scene, {}, document));
    EXPECT_GT(IoU(document, page), 0.95);
}

TEST(DetectOutline, PageNearlyFillingFrameInsideBlackFrame) {
    // A narrow black frame keeps the page apart from the picture border.
    cv::Mat scene(kFrame, CV_8UC3, cv::Scalar(0, 0, 0));
    const cv::RotatedRect page({800, 600}, {1480, 1080}, -1);
    DrawPage(scene, page);

    cv::RotatedRect document;
    ASSERT_TRUE(DetectDocument(scene, {}, document));
    EXPECT_GT(IoU(document, page), 0.95);
}

TEST(DetectOutline, PageTouchingAllBordersIsFoundFromClosedMap) {
    // The page edge runs within a pixel or two of every border of the reduced frame, so
    // border clearing removes it; the second pass finds it.
    cv::Mat scene = Plate(kFrame);
    const cv::RotatedRect page({800, 600}, {1590, 1190}, 0);
    DrawPage(scene, page);

    cv::RotatedRect document;
    ASSERT_TRUE(DetectDocument(scene, {}, document));
    EXPECT_GT(IoU(document, page), 0.9);
}

TEST(DetectOutline, PagePushedIntoCornerIsClosedThroughTheCorner) {
    cv::Mat scene = Plate(kFrame);
    // Visible part: from the top-left corner to (1040, 780), 65 % of each side.
    const cv::RotatedRect page({320, 240}, {1440, 1080}, 0);
    DrawPage(scene, page);
    const cv::RotatedRect visible({520, 390}, {1040, 780}, 0);

    std::vector<cv::RotatedRect> candidates;
    ASSERT_TRUE(FindOutlineCandidates(scene, {}, candidates));
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_GT(IoU(candidates[0], visible), 0.9);
}

// Two cards pushed into opposite corners: each piece has two sides on the frame border and
// two inner sides with a clear step against the dark plate, so it is a card, not print on a
// page filling the frame. As for cards lying apart, the one document encloses both.
TEST(DetectOutline, CardsPushedIntoOppositeCornersAreEnclosedByTheDocument) {
    cv::Mat scene = Plate(kFrame);
    DrawPage(scene, cv::RotatedRect({150, 120}, {500, 340}, 0));
    DrawPage(scene, cv::RotatedRect({1450, 1080}, {500, 340}, 0));

    cv::RotatedRect document;
    ASSERT_TRUE(DetectDocument(scene, {}, document));
    const auto corners = [](const cv::RotatedRect& r) {
        const auto points = RotatedRectCornerPoints(r);
        return std::vector<cv::Point2d>(points.begin(), points.end());
    };
    // The parts of the cards inside the frame.
    for (const cv::RotatedRect& seen : {cv::RotatedRect({200, 145}, {400, 290}, 0),
                                        cv::RotatedRect({1400, 1055}, {400, 290}, 0)}) {
        const std::vector<cv::Point2d> covered = ClipConvex(corners(seen), corners(document));
        ASSERT_GE(covered.size(), 3u) << "card at " << seen.center;
        const std::vector<cv::Point2f> polygon(covered.begin(), covered.end());
        EXPECT_GT(cv::contourArea(polygon), 0.9 * seen.size.area()) << "card at " << seen.center;
    }
}

// Clutter that touches the page and reaches the frame border (a cable, a desk's grain)
// joins the page outline to the border; the page is still found whole from the region its
// closed outline encloses, not as a shape that includes the clutter.
TEST(DetectOutline, PageTouchedByCableReachingTheBorder) {
    cv::Mat scene = Plate(kFrame);
    // A black cable, thick enough to survive the median filter of the reduced frame, runs
    // from the frame border under the page.
    cv::line(scene, {0, 150}, {700, 450}, cv::Scalar(0, 0, 0), 50, cv::LINE_AA);
    const cv::RotatedRect page({820, 620}, {900, 640}, -7);
    DrawPage(scene, page);

    cv::RotatedRect document;
    ASSERT_TRUE(DetectDocument(scene, {}, document));
    EXPECT_GT(IoU(document, page), 0.95);
}

TEST(DetectOutline, PageOnGrainedDeskReachingTheBorder) {
    cv::Mat scene = Plate(kFrame, 90);
    cv::RNG rng(5);
    for (int i = 0; i < 160; ++i) {
        const int x = rng.uniform(0, kFrame.width);
        const int shade = rng.uniform(10, 220);
        cv::line(scene, {x, 0}, {x + rng.uniform(-200, 200), kFrame.height},
                 cv::Scalar(shade, shade + 10, shade + 25), rng.uniform(3, 9), cv::LINE_AA);
    }
    const cv::RotatedRect page({800, 600}, {880, 1000}, -4);
    DrawPage(scene, page);

    cv::RotatedRect document;
    ASSERT_TRUE(DetectDocument(scene, {}, document));
    EXPECT_GT(IoU(document, page), 0.95);
}

TEST(DetectOutline, TwoCardsApartGiveTwoCandidates) {
    cv::Mat scene = Plate(kFrame);
    const cv::RotatedRect left({420, 600}, {540, 340}, 5);
    const cv::RotatedRect right({1180, 600}, {540, 340}, -8);
    DrawPage(scene, left);
    DrawPage(scene, right);

    std::vector<cv::RotatedRect> candidates;
    ASSERT_TRUE(DetectDocuments(scene, {}, candidates));
    ASSERT_EQ(candidates.size(), 2u);
    const bool inOrder = IoU(candidates[0], left) > 0.9;
    EXPECT_GT(IoU(candidates[inOrder ? 0 : 1], left), 0.9);
    EXPECT_GT(IoU(candidates[inOrder ? 1 : 0], right), 0.9);

    // A single document encloses both.
    cv::RotatedRect document;
    ASSERT_TRUE(DetectDocument(scene, {}, document));
    EXPECT_GT(document.size.area(), 1000.0f * 340.0f);
}

TEST(DetectOutline, OverlappingCardsGiveOneCandidate) {
    cv::Mat scene = Plate(kFrame);
    DrawPage(scene, cv::RotatedRect({700, 600}, {540, 340}, 0));
    DrawPage(scene, cv::RotatedRect({900, 650}, {540, 340}, -12));

    std::vector<cv::RotatedRect> candidates;
    ASSERT_TRUE(DetectDocuments(scene, {}, candidates));
    EXPECT_EQ(candidates.size(), 1u);
}

// Beside a page, a card whose outline covers just under 3.25 % of the frame is dropped (pages
// inside the frame must cover that much even when the caller allows 1 %); a larger card is
// kept. The outline runs a pixel or two outside the card in the reduced map, so a 2.6 % card
// has an outline of about 3 %.
TEST(DetectOutline, CardJustBelowInnerMinimumIsRejectedBesideAPage) {
    const auto candidatesWithCard = [](double fraction) {
        cv::Mat scene = Plate(kFrame);
        DrawPage(scene, cv::RotatedRect({500, 600}, {600, 800}, 0));
        const float side = static_cast<float>(std::sqrt(fraction * kFrame.area()));
        DrawPage(scene, cv::RotatedRect({1250, 600}, {side, side}, 0));
        std::vector<cv::RotatedRect> candidates;
        FindOutlineCandidates(scene, {}, candidates);
        return candidates.size();
    };
    EXPECT_EQ(candidatesWithCard(0.026), 1u);
    EXPECT_EQ(candidatesWithCard(0.045), 2u);
}

TEST(DetectOutline, EmptyPlateFindsNothing) {
    std::vector<cv::RotatedRect> candidates{cv::RotatedRect({1, 1}, {1, 1}, 0)};
    EXPECT_FALSE(FindOutlineCandidates(Plate(kFrame), {}, candidates));
    EXPECT_TRUE(candidates.empty());
}

TEST(DetectOutline, GrayPageIsFoundLikeColour) {
    cv::Mat scene = Plate(kFrame);
    const cv::RotatedRect page({800, 600}, {900, 640}, -20);
    DrawPage(scene, page);
    cv::Mat gray;
    cv::cvtColor(scene, gray, cv::COLOR_BGR2GRAY);

    cv::RotatedRect document;
    ASSERT_TRUE(DetectDocument(gray, {}, document));
    EXPECT_GT(IoU(document, page), 0.95);
}

struct BadInput {
    const char* name;
    cv::Mat image;
};

void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

class DetectOutlineBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(DetectOutlineBadInput, FindsNothingWithoutFailing) {
    std::vector<cv::RotatedRect> candidates;
    cv::RotatedRect document;
    EXPECT_FALSE(FindOutlineCandidates(GetParam().image, {}, candidates));
    EXPECT_FALSE(DetectDocument(GetParam().image, {}, document));
    EXPECT_TRUE(DetectAndCut(GetParam().image, 0, {}).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Images, DetectOutlineBadInput,
    ::testing::Values(BadInput{"Empty", cv::Mat()},
                      BadInput{"OnePixel", cv::Mat(1, 1, CV_8UC3, cv::Scalar::all(200))},
                      BadInput{"ThreeByThree", cv::Mat(3, 3, CV_8UC3, cv::Scalar::all(200))},
                      BadInput{"OneRow", cv::Mat(1, 4000, CV_8UC3, cv::Scalar::all(200))},
                      BadInput{"TwoChannels", cv::Mat(600, 800, CV_8UC2, cv::Scalar::all(9))},
                      BadInput{"FourChannels", cv::Mat(600, 800, CV_8UC4, cv::Scalar::all(9))},
                      BadInput{"Float", cv::Mat(600, 800, CV_32FC3, cv::Scalar::all(9))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DetectOutline, UnusableParametersFindNothing) {
    cv::Mat scene = Plate(kFrame);
    DrawPage(scene, cv::RotatedRect({800, 600}, {900, 640}, 10));
    const auto with = [](auto change) {
        DetectionParameters p;
        change(p);
        return p;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const DetectionParameters& p :
         {with([](auto& p) { p.medianAperture = 4; }), with([](auto& p) { p.medianAperture = -1; }),
          with([](auto& p) { p.gradientAperture = 2; }),
          with([nan](auto& p) { p.workingScale = nan; }),
          with([nan](auto& p) { p.thresholdFactor = nan; }),
          // Not a reduction: the frame would grow a million times.
          with([](auto& p) { p.workingScale = 1e6; })}) {
        std::vector<cv::RotatedRect> candidates;
        EXPECT_FALSE(FindOutlineCandidates(scene, p, candidates));
    }
    // Scales below 0.1 work at 0.1.
    std::vector<cv::RotatedRect> candidates;
    EXPECT_TRUE(
        FindOutlineCandidates(scene, with([](auto& p) { p.workingScale = 0.01; }), candidates));
}

}  // namespace
}  // namespace lumigrab
