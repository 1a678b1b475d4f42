// Several documents on one plate, plain or cluttered, lying inside the frame or cut off by
// its edges: every card keeps an outline of its own.
#include "detect_fixtures.h"
#include "imaging/DocumentDetection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace lumigrab {
namespace {

using fixtures::DrawPage;
using fixtures::IoU;
using fixtures::Plate;

const cv::Size kFrame(1600, 1200);

// A desk of wood grain: streaks of many shades from the top edge to the bottom edge, so the
// edges around every card run into lines that reach the frame border.
cv::Mat GrainedDesk() {
    cv::Mat desk = Plate(kFrame, 90);
    cv::RNG rng(5);
    for (int i = 0; i < 160; ++i) {
        const int x = rng.uniform(0, kFrame.width);
        const int shade = rng.uniform(10, 220);
        cv::line(desk, {x, 0}, {x + rng.uniform(-200, 200), kFrame.height},
                 cv::Scalar(shade, shade + 10, shade + 25), rng.uniform(3, 9), cv::LINE_AA);
    }
    return desk;
}

// A plain desk with a black cable from the left border running under the first card.
cv::Mat DeskWithCable() {
    cv::Mat desk = Plate(kFrame);
    cv::line(desk, {0, 150}, {500, 420}, cv::Scalar(0, 0, 0), 50, cv::LINE_AA);
    return desk;
}

// A plain desk with pens and coins lying about, apart from the cards and the frame edges.
cv::Mat DeskWithPensAndCoins() {
    cv::Mat desk = Plate(kFrame);
    cv::line(desk, {560, 470}, {1000, 520}, cv::Scalar(160, 40, 20), 14, cv::LINE_AA);
    cv::line(desk, {640, 640}, {720, 980}, cv::Scalar(20, 20, 20), 12, cv::LINE_AA);
    for (const cv::Point centre : {cv::Point(880, 700), cv::Point(960, 760), cv::Point(520, 780)})
        cv::circle(desk, centre, 30, cv::Scalar(90, 160, 190), cv::FILLED, cv::LINE_AA);
    return desk;
}

// Cards as drawn; those reaching past the frame edge are cut by it.
const std::vector<cv::RotatedRect> kTwoCards = {cv::RotatedRect({420, 600}, {540, 340}, 5),
                                                cv::RotatedRect({1180, 600}, {300, 480}, -8)};
const std::vector<cv::RotatedRect> kThreeCards = {cv::RotatedRect({380, 330}, {440, 280}, 4),
                                                  cv::RotatedRect({1180, 350}, {420, 270}, -6),
                                                  cv::RotatedRect({780, 880}, {480, 300}, 10)};
// Pushed into two opposite corners: only the parts inside the frame are seen.
const std::vector<cv::RotatedRect> kTwoCardsInCorners = {
    cv::RotatedRect({150, 120}, {500, 340}, 0), cv::RotatedRect({1450, 1080}, {500, 340}, 0)};
const std::vector<cv::RotatedRect> kThreeCardsInCorners = {
    cv::RotatedRect({150, 120}, {500, 340}, 0), cv::RotatedRect({1450, 1080}, {500, 340}, 0),
    cv::RotatedRect({1480, 100}, {440, 300}, 0)};
// In a row, each cut by the bottom edge.
const std::vector<cv::RotatedRect> kFourCardsAlongTheBottom = {
    cv::RotatedRect({200, 1150}, {300, 300}, 0), cv::RotatedRect({600, 1150}, {300, 300}, 0),
    cv::RotatedRect({1000, 1150}, {300, 300}, 0), cv::RotatedRect({1400, 1150}, {300, 300}, 0)};

// The part of a card inside the frame; cards reaching past it lie upright.
cv::RotatedRect Visible(const cv::RotatedRect& card) {
    const cv::Rect2f frame(0, 0, static_cast<float>(kFrame.width),
                           static_cast<float>(kFrame.height));
    const cv::Rect2f around = card.boundingRect2f();
    if ((around & frame) == around)
        return card;
    const cv::Rect2f seen = around & frame;
    return cv::RotatedRect((seen.tl() + seen.br()) * 0.5f, seen.size(), 0);
}

struct MultiCase {
    const char* name;
    std::function<cv::Mat()> desk;
    std::vector<cv::RotatedRect> cards;
};

void PrintTo(const MultiCase& c, std::ostream* os) {
    *os << c.name;
}

class SeveralDocuments : public ::testing::TestWithParam<MultiCase> {};

TEST_P(SeveralDocuments, EachCardHasItsOwnOutline) {
    const MultiCase& c = GetParam();
    cv::Mat scene = c.desk();
    for (const cv::RotatedRect& card : c.cards)
        DrawPage(scene, card);

    std::vector<cv::RotatedRect> outlines;
    ASSERT_TRUE(DetectDocuments(scene, {}, outlines));
    ASSERT_EQ(outlines.size(), c.cards.size());
    std::vector<bool> taken(outlines.size(), false);
    for (const cv::RotatedRect& card : c.cards) {
        const cv::RotatedRect seen = Visible(card);
        size_t best = 0;
        for (size_t i = 1; i < outlines.size(); ++i) {
            if (IoU(outlines[i], seen) > IoU(outlines[best], seen))
                best = i;
        }
        EXPECT_GT(IoU(outlines[best], seen), 0.85) << "card at " << card.center;
        EXPECT_FALSE(taken[best]) << "card at " << card.center << " shares an outline";
        taken[best] = true;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desks, SeveralDocuments,
    ::testing::Values(MultiCase{"TwoCardsOnPlainDesk", [] { return Plate(kFrame); }, kTwoCards},
                      MultiCase{"ThreeCardsOnPlainDesk", [] { return Plate(kFrame); }, kThreeCards},
                      MultiCase{"TwoCardsOnGrainedDesk", GrainedDesk, kTwoCards},
                      MultiCase{"ThreeCardsOnGrainedDesk", GrainedDesk, kThreeCards},
                      MultiCase{"TwoCardsOneOnACable", DeskWithCable, kTwoCards},
                      MultiCase{"ThreeCardsOneOnACable", DeskWithCable, kThreeCards},
                      // Nothing lies inside the frame: the pass for cut-off pages finds them.
                      MultiCase{"TwoCardsInCornersOfPlainDesk", [] { return Plate(kFrame); },
                                kTwoCardsInCorners},
                      MultiCase{"ThreeCardsInCornersOfPlainDesk", [] { return Plate(kFrame); },
                                kThreeCardsInCorners},
                      MultiCase{"ThreeCardsInCornersAmongPensAndCoins", DeskWithPensAndCoins,
                                kThreeCardsInCorners},
                      MultiCase{"FourCardsAlongTheBottomOfPlainDesk", [] { return Plate(kFrame); },
                                kFourCardsAlongTheBottom},
                      MultiCase{"FourCardsAlongTheBottomAmongPensAndCoins", DeskWithPensAndCoins,
                                kFourCardsAlongTheBottom}),
    [](const ::testing::TestParamInfo<MultiCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumigrab
