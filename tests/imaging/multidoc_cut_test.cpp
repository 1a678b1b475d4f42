// The crop stage for several documents on one plate: one upright image per document.
#include "detect_fixtures.h"
#include "imaging/MultiDocument.h"

#include <gtest/gtest.h>

namespace lumigrab {
namespace {

using fixtures::DrawPage;
using fixtures::Plate;

const cv::Size kFrame(1600, 1200);

// Each dimension may differ by up to tolerance on its own.
bool Similar(const cv::Size& a, const cv::Size& b, int tolerance) {
    return std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance;
}

TEST(CutDocuments, TwoCardsApartGiveTwoUprightImages) {
    cv::Mat scene = Plate(kFrame);
    DrawPage(scene, cv::RotatedRect({420, 600}, {540, 340}, 5));
    DrawPage(scene, cv::RotatedRect({1180, 600}, {300, 480}, -8));

    // Both deformation settings must give the same two crops.
    for (const bool deformation : {false, true}) {
        std::vector<cv::Mat> out;
        CutDocuments(scene, {}, deformation, {}, out);
        ASSERT_EQ(out.size(), 2u) << "deformation " << deformation;
        // The output order is not fixed; inOrder tells which index holds the wide card.
        const bool inOrder = Similar(out[0].size(), {540, 340}, 20);
        EXPECT_TRUE(Similar(out[inOrder ? 0 : 1].size(), {540, 340}, 20)) << out[0].size();
        // Upright: the tall card comes out tall.
        EXPECT_TRUE(Similar(out[inOrder ? 1 : 0].size(), {300, 480}, 20)) << out[1].size();
    }
}

// The cards overlap, so they are expected to come out as one image.
TEST(CutDocuments, OverlappingCardsGiveOneImage) {
    cv::Mat scene = Plate(kFrame);
    DrawPage(scene, cv::RotatedRect({700, 600}, {540, 340}, 0));
    DrawPage(scene, cv::RotatedRect({900, 650}, {540, 340}, -12));
    std::vector<cv::Mat> out;
    CutDocuments(scene, {}, false, {}, out);
    EXPECT_EQ(out.size(), 1u);
}

TEST(CutDocuments, CutsFromTheCompanionImage) {
    cv::Mat scene = Plate(kFrame);
    DrawPage(scene, cv::RotatedRect({800, 600}, {540, 340}, 0));
    const cv::Mat companion(kFrame, CV_8UC3, cv::Scalar(10, 200, 30));
    std::vector<cv::Mat> out;
    CutDocuments(scene, companion, false, {}, out);
    ASSERT_EQ(out.size(), 1u);
    // The centre pixel has the companion's colour, so the crop is taken from the companion and not
    // from the scene.
    EXPECT_EQ(out[0].at<cv::Vec3b>(out[0].rows / 2, out[0].cols / 2), cv::Vec3b(10, 200, 30));
}

TEST(CutDocuments, EmptyPlateKeepsTheWholeFrame) {
    const cv::Mat plate = Plate(kFrame);
    std::vector<cv::Mat> out;
    CutDocuments(plate, {}, true, {}, out);
    ASSERT_EQ(out.size(), 1u);
    // The same data pointer shows the whole frame is added as it is, without a copy.
    EXPECT_EQ(out[0].data, plate.data);
}

// An empty source leaves out empty.
TEST(CutDocuments, EmptySourceAddsNothing) {
    std::vector<cv::Mat> out;
    CutDocuments(cv::Mat(), {}, false, {}, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace lumigrab
