// The preview's own outline detector, not a stand-in: its working scale by frame size, the
// outline threshold as the smallest outline, and single or several documents.
#include "imaging/detect_fixtures.h"
#include "preview/OutlineDetection.h"
#include "preview/PreviewTestSupport.h"

#include "imaging/DocumentDetection.h"

#include <gtest/gtest.h>

#include <string>

namespace lumigrab {
namespace {

using fixtures::DrawPage;
using fixtures::IoU;
using fixtures::Plate;

constexpr float kThreshold = CShowVideoPro::kDefaultOutlineThreshold;

// Two cards apart on a plate, placed at fractions of the frame so every frame size shows the
// same scene.
struct TwoCards {
    cv::Mat frame;
    cv::RotatedRect left, right;

    explicit TwoCards(cv::Size size) : frame(Plate(size)) {
        const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
        left = cv::RotatedRect({0.27f * w, 0.5f * h}, {0.33f * w, 0.28f * h}, 5);
        right = cv::RotatedRect({0.73f * w, 0.5f * h}, {0.19f * w, 0.4f * h}, -8);
        DrawPage(frame, left);
        DrawPage(frame, right);
    }
};

bool SameOutlines(const std::vector<cv::RotatedRect>& a, const std::vector<cv::RotatedRect>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].center != b[i].center || a[i].size != b[i].size || a[i].angle != b[i].angle)
            return false;
    }
    return true;
}

// The document pipeline's detection at a given working scale, as a mode asks for it.
std::vector<cv::RotatedRect> DetectAtScale(const cv::Mat& frame, int mode, double scale) {
    DetectionParameters parameters;
    parameters.workingScale = scale;
    parameters.minAreaFraction = kThreshold;
    std::vector<cv::RotatedRect> outlines;
    if (mode != 0) {
        DetectDocuments(frame, parameters, outlines);
    } else if (cv::RotatedRect document; DetectDocument(frame, parameters, document)) {
        outlines.push_back(document);
    }
    return outlines;
}

struct SizeClass {
    const char* name;
    cv::Size frame;
    double scale;       // the working scale the preview must use
    double otherScale;  // the one it must not
};

void PrintTo(const SizeClass& sizeClass, std::ostream* os) {
    *os << sizeClass.name;
}

// 2592 x 1944 = 5,038,848 pixels, the largest frame still reduced to a fifth.
const SizeClass kSizeClasses[] = {
    {"AtTheLimit", {2592, 1944}, 0.2, 0.1},
    {"AboveTheLimit", {2600, 1950}, 0.1, 0.2},
};

using DetectionCase = std::tuple<SizeClass, int>;  // size class, outline mode

class PreviewDetection : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(PreviewDetection, FindsTheCardsAtTheScaleOfTheFrameSize) {
    const auto& [sizeClass, mode] = GetParam();
    const TwoCards scene(sizeClass.frame);
    const std::vector<cv::RotatedRect> outlines =
        DetectPreviewOutlines(scene.frame, mode, kThreshold);

    if (mode == 0) {
        ASSERT_EQ(outlines.size(), 1u);
        // One outline around both cards.
        EXPECT_GT(outlines[0].size.area(), scene.left.size.area() + scene.right.size.area());
        EXPECT_LT(outlines[0].size.area(), 0.6f * scene.frame.total());
    } else {
        ASSERT_EQ(outlines.size(), 2u);
        const bool inOrder = IoU(outlines[0], scene.left) > IoU(outlines[1], scene.left);
        EXPECT_GT(IoU(outlines[inOrder ? 0 : 1], scene.left), 0.9);
        EXPECT_GT(IoU(outlines[inOrder ? 1 : 0], scene.right), 0.9);
    }
    // Exactly the detection at the size class's scale, which gives other outlines than the
    // other scale does.
    EXPECT_TRUE(SameOutlines(outlines, DetectAtScale(scene.frame, mode, sizeClass.scale)));
    EXPECT_FALSE(SameOutlines(outlines, DetectAtScale(scene.frame, mode, sizeClass.otherScale)));
}

std::string DetectionName(const ::testing::TestParamInfo<DetectionCase>& info) {
    const auto& [sizeClass, mode] = info.param;
    return std::string(sizeClass.name) + (mode == 0 ? "_SingleDocument" : "_SeveralDocuments");
}

INSTANTIATE_TEST_SUITE_P(FrameSizes, PreviewDetection,
                         ::testing::Combine(::testing::ValuesIn(kSizeClasses),
                                            ::testing::Values(0, 1)),
                         DetectionName);

// The threshold is the smallest outline, as a fraction of the frame: cards of about 4 % and
// 9 % of the frame.
TEST(PreviewDetectionThreshold, DropsOutlinesBelowTheThreshold) {
    cv::Mat frame = Plate({1600, 1200});
    const cv::RotatedRect small({450, 600}, {320, 240}, 3);
    const cv::RotatedRect large({1100, 600}, {500, 340}, -4);
    DrawPage(frame, small);
    DrawPage(frame, large);

    EXPECT_EQ(DetectPreviewOutlines(frame, 1, 0.03f).size(), 2u);
    const std::vector<cv::RotatedRect> larger = DetectPreviewOutlines(frame, 1, 0.065f);
    ASSERT_EQ(larger.size(), 1u);
    EXPECT_GT(IoU(larger[0], large), 0.9);
    EXPECT_TRUE(DetectPreviewOutlines(frame, 0, 0.2f).empty());
}

// The preview built without a stand-in detector draws what the real one finds.
TEST(PreviewDetectionThreshold, PreviewRunsTheRealDetector) {
    testing::RecordingDisplay display;
    CShowVideoPro preview;
    ASSERT_TRUE(preview.Create(&display, {}));
    preview.SetOutlineDetection(true, 1, kThreshold);
    const TwoCards scene({1600, 1200});
    ASSERT_TRUE(testing::Deliver(*preview.InputSlot(CShowVideoPro::kMainSlot),
                                 testing::Packed(scene.frame), scene.frame.cols, scene.frame.rows,
                                 kSubtypeDecodedBGR));
    ASSERT_TRUE(display.WaitForFrames(1));
    EXPECT_TRUE(
        SameOutlines(preview.Outlines(), DetectPreviewOutlines(scene.frame, 1, kThreshold)));
    EXPECT_EQ(preview.Outlines().size(), 2u);
}

}  // namespace
}  // namespace lumigrab
