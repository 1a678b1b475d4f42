// Every stage that works on a reduced copy of the page handles pages of any size: strips a
// few pixels high or wide, around the sizes where a reduction by a tenth or a fifth rounds a
// side to nothing, one pixel or two.
#include "imaging/Binarize.h"
#include "imaging/ColourModes.h"
#include "imaging/DocumentDetection.h"
#include "imaging/ImageProcess.h"
#include "imaging/MultiDocument.h"
#include "imaging/Perspective.h"
#include "imaging/ProcessingChain.h"
#include "imaging/ResizeByFactors.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <functional>
#include <string>
#include <tuple>

namespace lumigrab {
namespace {

// A strip of paper with a line of print along it and light falling off towards one end.
cv::Mat PaperStrip(cv::Size size) {
    cv::Mat page(size, CV_8UC3);
    for (int x = 0; x < size.width; ++x) {
        const int level = 230 - 40 * x / std::max(size.width, 1);
        page.col(x).setTo(cv::Scalar(level - 10, level - 5, level));
    }
    cv::line(page, {size.width / 4, size.height / 2}, {3 * size.width / 4, size.height / 2},
             cv::Scalar(30, 30, 30), 1);
    return page;
}

cv::Mat Gray(const cv::Mat& page) {
    cv::Mat gray;
    cv::cvtColor(page, gray, cv::COLOR_BGR2GRAY);
    return gray;
}

void ExpectTwoLevelsOfSize(const cv::Mat& bw, cv::Size size) {
    ASSERT_EQ(bw.size(), size);
    ASSERT_EQ(bw.type(), CV_8UC1);
    EXPECT_EQ(cv::countNonZero(bw == 0) + cv::countNonZero(bw == 255), bw.total());
}

void ExpectShapeKept(const cv::Mat& page, bool gray) {
    const cv::Mat in = gray ? Gray(page) : page;
    cv::Mat out;
    CImageProcess().RemoveShadow(in, out);
    EXPECT_EQ(out.size(), in.size());
    EXPECT_EQ(out.type(), in.type());
}

// Whatever is found lies on the page.
void ExpectOutlinesOnThePage(const cv::Mat& page, double workingScale) {
    DetectionParameters parameters;
    parameters.workingScale = workingScale;
    std::vector<cv::RotatedRect> outlines;
    DetectDocuments(page, parameters, outlines);
    const cv::Rect2f frame(0, 0, static_cast<float>(page.cols), static_cast<float>(page.rows));
    for (const cv::RotatedRect& outline : outlines) {
        EXPECT_TRUE(frame.contains(outline.center)) << outline.center;
        EXPECT_GT(outline.size.area(), 0.0f);
    }
}

struct Stage {
    const char* name;
    std::function<void(const cv::Mat& page)> check;
};

void PrintTo(const Stage& stage, std::ostream* os) {
    *os << stage.name;
}

const Stage kStages[] = {
    {"Binarize", [](const cv::Mat& page) { ExpectTwoLevelsOfSize(Binarize(page), page.size()); }},
    {"BlackAndWhiteMode",
     [](const cv::Mat& page) {
         ExpectTwoLevelsOfSize(ConvertToBlackAndWhite(page, 3, kBinarizeRatioDocument),
                               page.size());
     }},
    {"ShadowRemovalColour", [](const cv::Mat& page) { ExpectShapeKept(page, false); }},
    {"ShadowRemovalGray", [](const cv::Mat& page) { ExpectShapeKept(page, true); }},
    {"Detection", [](const cv::Mat& page) { ExpectOutlinesOnThePage(page, 0.2); }},
    // The preview's scale for large frames.
    {"DetectionAtTenth", [](const cv::Mat& page) { ExpectOutlinesOnThePage(page, 0.1); }},
    {"PerspectiveCut",
     [](const cv::Mat& page) {
         const cv::RotatedRect whole(
             cv::Point2f(page.cols / 2.0f, page.rows / 2.0f),
             cv::Size2f(static_cast<float>(page.cols), static_cast<float>(page.rows)), 0);
         const PerspectiveCut cut = BuildPerspective(page, whole);
         EXPECT_EQ(cut.transform.size(), cv::Size(3, 3));
     }},
    {"MultiDocumentCrop",
     [](const cv::Mat& page) {
         std::vector<cv::Mat> cuts;
         CutDocuments(page, {}, false, {}, cuts);
         ASSERT_FALSE(cuts.empty());
         for (const cv::Mat& cut : cuts)
             EXPECT_FALSE(cut.empty());
     }},
    // The chain as a capture runs it: found or not, the page is kept in every mode.
    {"ChainBlackAndWhite",
     [](const cv::Mat& page) {
         DocumentPipeline pipeline;
         pipeline.cropMode = kCropAutomatic;
         pipeline.colour = static_cast<int>(ColourMode::BlackAndWhite);
         pipeline.noiseSize = 3;
         std::vector<cv::Mat> out;
         EXPECT_EQ(ProcessDocument(page, out, {}, pipeline), 0);
         ASSERT_FALSE(out.empty());
         for (const cv::Mat& image : out)
             EXPECT_EQ(image.type(), CV_8UC1);
     }},
    {"ChainShadowWithDeformation",
     [](const cv::Mat& page) {
         DocumentPipeline pipeline;
         pipeline.cropMode = kCropAutomatic;
         pipeline.deformation = true;
         pipeline.shadow = true;
         std::vector<cv::Mat> out;
         EXPECT_EQ(ProcessDocument(page, out, {}, pipeline), 0);
         ASSERT_FALSE(out.empty());
         for (const cv::Mat& image : out)
             EXPECT_FALSE(image.empty());
     }},
};

// The short side of the strip: around the sides a tenth rounds to nothing (5 and below) or
// to one pixel (up to 14), and the smallest ones a fifth loses (1, 2).
const int kShortSides[] = {1, 2, 4, 5, 6, 9, 10, 11};
constexpr int kLongSide = 300;

using StripCase = std::tuple<Stage, int, bool>;  // stage, short side, lying (wide) or standing

class SmallPages : public ::testing::TestWithParam<StripCase> {};

TEST_P(SmallPages, StageKeepsThePage) {
    const auto& [stage, side, wide] = GetParam();
    stage.check(PaperStrip(wide ? cv::Size(kLongSide, side) : cv::Size(side, kLongSide)));
}

std::string StripName(const ::testing::TestParamInfo<StripCase>& info) {
    const auto& [stage, side, wide] = info.param;
    const std::string shortSide = std::to_string(side), longSide = std::to_string(kLongSide);
    return std::string(stage.name) + "_" +
           (wide ? longSide + "x" + shortSide : shortSide + "x" + longSide);
}

INSTANTIATE_TEST_SUITE_P(Strips, SmallPages,
                         ::testing::Combine(::testing::ValuesIn(kStages),
                                            ::testing::ValuesIn(kShortSides), ::testing::Bool()),
                         StripName);

TEST(ResizeByFactors, KeepsOnePixelWhereASideRoundsToNothing) {
    // 5 x 0.1 = 0.5 rounds to even: nothing.
    EXPECT_EQ(ScaledSize({300, 5}, 0.1, 0.1), cv::Size(30, 0));
    const cv::Mat strip(5, 300, CV_8UC1, cv::Scalar(200));
    EXPECT_EQ(ResizeByFactors(strip, 0.1, 0.1).size(), cv::Size(30, 1));
    EXPECT_EQ(ResizeByFactors(strip.t(), 0.1, 0.1).size(), cv::Size(1, 30));
    EXPECT_TRUE(ResizeByFactors(cv::Mat(), 0.1, 0.1).empty());
}

TEST(ResizeByFactors, SamplesAsAReductionByTheFactorsWhereItFits) {
    cv::Mat page(97, 131, CV_8UC3);
    cv::RNG(4).fill(page, cv::RNG::UNIFORM, 0, 256);
    cv::Mat expected;
    cv::resize(page, expected, cv::Size(), 0.2, 0.2, cv::INTER_LINEAR);
    EXPECT_EQ(cv::norm(ResizeByFactors(page, 0.2, 0.2), expected, cv::NORM_INF), 0);
}

}  // namespace
}  // namespace lumigrab
