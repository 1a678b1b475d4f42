// The processing chain's image operations: fitting to the capture size, crop-box scaling,
// the document and companion pipelines and the two compositions.
#include "imaging/ProcessingChain.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace lumigrab {
namespace {

// Packs the values in the struct's order: configured size, stream size, x and y resolution, then
// reference resolution. The -1 defaults leave calibration unset.
CaptureSizeInputs Inputs(cv::Size configured, cv::Size stream, int xdpi = -1, int ydpi = -1,
                         float refdpi = -1.f) {
    return {configured, stream, xdpi, ydpi, refdpi};
}

// 2001 / 2000 = 1.0005 and 1999 / 2000 = 0.9995 stay within 0.001 of 1 and keep the frame, while
// 2003 and 1997 differ by 0.0015 and rescale.
TEST(CaptureFitTest, RescalesOnlyOutsideAThousandth) {
    const struct {
        int configured;
        bool rescale;
    } cases[] = {{2000, false}, {2001, false}, {1999, false}, {2003, true}, {1997, true}};
    for (const auto& c : cases) {
        const CaptureFit fit = ComputeCaptureFit(CaptureFitVariant::DocumentPreview, {2000, 1500},
                                                 Inputs({c.configured, 1500}, {2000, 1500}));
        EXPECT_EQ(fit.rescale, c.rescale) << c.configured;
    }
}

TEST(CaptureFitTest, MatchingPreviewIgnoresCalibration) {
    const cv::Mat frame(1500, 2000, CV_8UC3, cv::Scalar(1, 2, 3));
    CaptureFit fit;
    const cv::Mat fitted =
        FitToCaptureSize(frame, CaptureFitVariant::DocumentPreview,
                         Inputs({2000, 1500}, {2000, 1500}, 300, 300, 150.f), &fit);
    // The sizes match, so the 300 / 150 resolution ratio that would double the factor is not
    // applied.
    EXPECT_FALSE(fit.rescale);
    // Without a rescale the result shares the input's pixels rather than copying them.
    EXPECT_EQ(fitted.data, frame.data);
}

TEST(CaptureFitTest, StillImageScalesByLongerSide) {
    const CaptureSizeInputs plain = Inputs({3264, 2448}, {1280, 960});
    // The still's longer side sets one factor for both axes: 3264 / 4000 = 0.816.
    CaptureFit fit = ComputeCaptureFit(CaptureFitVariant::DocumentStill, {4000, 3000}, plain);
    EXPECT_TRUE(fit.rescale);
    EXPECT_DOUBLE_EQ(fit.fx, 0.816);
    EXPECT_DOUBLE_EQ(fit.fy, 0.816);

    // Turned to 3000×4000, the longer side is still 4000. Calibration multiplies fx by 300 / 250 =
    // 1.2 and fy by 200 / 250 = 0.8, while plainFx keeps the uncalibrated 0.816.
    fit = ComputeCaptureFit(CaptureFitVariant::DocumentStill, {3000, 4000},
                            Inputs({3264, 2448}, {1280, 960}, 300, 200, 250.f));
    EXPECT_DOUBLE_EQ(fit.fx, 0.816 * 300 / 250);
    EXPECT_DOUBLE_EQ(fit.fy, 0.816 * 200 / 250);
    EXPECT_DOUBLE_EQ(fit.plainFx, 0.816);

    const cv::Mat still(3000, 4000, CV_8UC1, cv::Scalar(9));
    // 4000 × 0.816 = 3264 and 3000 × 0.816 = 2448, exactly the configured size.
    EXPECT_EQ(FitToCaptureSize(still, CaptureFitVariant::DocumentStill, plain).size(),
              cv::Size(3264, 2448));
}

TEST(CaptureFitTest, OrientedPairFollowsTheView) {
    const CaptureSizeInputs inputs = Inputs({1600, 1200}, {800, 600}, 200, 100, 100.f);
    const CaptureFit wide =
        ComputeCaptureFit(CaptureFitVariant::SecondWithDocument, {800, 600}, inputs);
    const CaptureFit turned =
        ComputeCaptureFit(CaptureFitVariant::SecondWithDocument, {600, 800}, inputs);
    // Both axes scale 1600 / 800 = 2. Calibration then takes fx to 2 × 200 / 100 = 4 and leaves fy
    // at 2 × 100 / 100 = 2.
    EXPECT_DOUBLE_EQ(wide.plainFx, 2.0);
    EXPECT_DOUBLE_EQ(wide.plainFy, 2.0);
    EXPECT_DOUBLE_EQ(wide.fx, 4.0);
    EXPECT_DOUBLE_EQ(wide.fy, 2.0);

    const CaptureSizeInputs uneven = Inputs({1600, 900}, {800, 600});
    const CaptureFit turnedUneven =
        ComputeCaptureFit(CaptureFitVariant::SecondWithDocument, {600, 800}, uneven);
    // For the turned 600×800 view the axis ratios swap: fx takes 900 / 600 = 1.5 and fy takes 1600
    // / 800 = 2.
    EXPECT_DOUBLE_EQ(turnedUneven.fx, 1.5);
    EXPECT_DOUBLE_EQ(turnedUneven.fy, 2.0);
    EXPECT_TRUE(turned.rescale);
}

TEST(CaptureFitTest, CalibrationOnlyWhereTheVariantAppliesIt) {
    // The plain factor is 2 and the resolution ratio is 300 / 150 = 2, so variants that calibrate
    // give 4 and the others give 2.
    const CaptureSizeInputs inputs = Inputs({1600, 1200}, {800, 600}, 300, 300, 150.f);
    const struct {
        CaptureFitVariant variant;
        double fx;
    } cases[] = {{CaptureFitVariant::DocumentPreview, 4.0},
                 {CaptureFitVariant::DocumentPictureInPicture, 4.0},
                 {CaptureFitVariant::SecondWithDocument, 4.0},
                 {CaptureFitVariant::SecondAlone, 2.0},
                 {CaptureFitVariant::SecondBesideOther, 2.0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ComputeCaptureFit(c.variant, {800, 600}, inputs).fx, c.fx)
            << static_cast<int>(c.variant);
    }
}

TEST(CaptureFitTest, UnsetSizesAndResolutionsNeverScale) {
    // -1 is "device default" in Sys.ini; a missing stream size or XDPI must not turn into a
    // negative or infinite factor.
    EXPECT_FALSE(ComputeCaptureFit(CaptureFitVariant::DocumentPreview, {800, 600},
                                   Inputs({-1, -1}, {800, 600}, 300, 300, 150.f))
                     .rescale);
    // A zero stream size gives no ratio to scale by, so there is no rescale.
    EXPECT_FALSE(
        ComputeCaptureFit(CaptureFitVariant::SecondAlone, {800, 600}, Inputs({1600, 1200}, {0, 0}))
            .rescale);
    // With both resolutions at -1 the factor is the plain 1600 / 800 = 2, and the reference 150 is
    // ignored.
    const CaptureFit fit = ComputeCaptureFit(CaptureFitVariant::DocumentPreview, {800, 600},
                                             Inputs({1600, 1200}, {800, 600}, -1, -1, 150.f));
    EXPECT_DOUBLE_EQ(fit.fx, 2.0);
}

TEST(CaptureFitTest, FactorThatLeavesNoPixelGivesNoImage) {
    const cv::Mat frame(10, 10, CV_8UC3);
    // A factor of 1 / 1000 on a 10×10 frame leaves no pixel, and the fit returns an empty Mat.
    EXPECT_TRUE(
        FitToCaptureSize(frame, CaptureFitVariant::DocumentPreview, Inputs({1, 1}, {1000, 1000}))
            .empty());
}

TEST(CropScalingTest, ByVariant) {
    // Edges are left, top, right, bottom, as the custom-crop test below confirms.
    const CropEdges box{100, 50, 301, 201};
    const CaptureSizeInputs inputs = Inputs({2000, 1500}, {1000, 750}, 300, 300, 100.f);
    const CaptureFit preview =
        ComputeCaptureFit(CaptureFitVariant::DocumentPreview, {1000, 750}, inputs);
    // The preview box scales by 2000 / 1000 = 2 on both axes, although the fit's fx includes the
    // 300 / 100 calibration. Crop edges here follow the size ratio alone.
    EXPECT_EQ(FitCropEdges(box, CaptureFitVariant::DocumentPreview, preview, inputs),
              (CropEdges{200, 100, 602, 402}));

    const CaptureSizeInputs matching = Inputs({1000, 750}, {1000, 750});
    const CaptureFit none =
        ComputeCaptureFit(CaptureFitVariant::DocumentPreview, {1000, 750}, matching);
    EXPECT_EQ(FitCropEdges(box, CaptureFitVariant::DocumentPreview, none, matching), box);

    // The still pin always scales by DocCamWidth / stream width, whatever the still's size.
    const CaptureSizeInputs still = Inputs({1500, 1000}, {1000, 750});
    const CaptureFit stillFit =
        ComputeCaptureFit(CaptureFitVariant::DocumentStill, {1500, 1125}, still);
    EXPECT_FALSE(stillFit.rescale);
    // The scale is 1500 / 1000 = 1.5 on both axes; 301 × 1.5 = 451.5 and 201 × 1.5 = 301.5 drop
    // their fractions.
    EXPECT_EQ(FitCropEdges(box, CaptureFitVariant::DocumentStill, stillFit, still),
              (CropEdges{150, 75, 451, 301}));

    const CaptureSizeInputs pip = Inputs({2000, 1125}, {1000, 750}, 300, 300, 100.f);
    const CaptureFit pipFit =
        ComputeCaptureFit(CaptureFitVariant::DocumentPictureInPicture, {1000, 750}, pip);
    // Picture-in-picture scales each axis on its own: 2000 / 1000 = 2 across and 1125 / 750 = 1.5
    // down, so 201 becomes 301.
    EXPECT_EQ(FitCropEdges(box, CaptureFitVariant::DocumentPictureInPicture, pipFit, pip),
              (CropEdges{200, 75, 602, 301}));
}

TEST(CropScalingTest, TruncatesTowardZero) {
    // -1.5 becomes -1 rather than -2, and 3.5 and 4.5 become 3 and 4.
    EXPECT_EQ(ScaleCropEdges({-3, 3, 7, 9}, 0.5, 0.5), (CropEdges{-1, 1, 3, 4}));
}

TEST(StackImagesTest, UpperAboveLowerPaddedWhite) {
    const cv::Mat lower(30, 100, CV_8UC3, cv::Scalar(10, 20, 30));
    const cv::Mat upper(20, 60, CV_8UC3, cv::Scalar(40, 50, 60));
    // The page is as wide as the wider input and as tall as both together: 100 × 50.
    const cv::Mat page = StackImages(lower, upper, kComposeColour);
    ASSERT_EQ(page.size(), cv::Size(100, 50));
    EXPECT_EQ(page.type(), CV_8UC3);
    EXPECT_EQ(page.at<cv::Vec3b>(0, 59), cv::Vec3b(40, 50, 60));
    // To the right of the narrower upper picture the page is white.
    EXPECT_EQ(page.at<cv::Vec3b>(0, 60), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(page.at<cv::Vec3b>(19, 99), cv::Vec3b(255, 255, 255));
    // The lower picture starts at row 20, the height of the upper one.
    EXPECT_EQ(page.at<cv::Vec3b>(20, 0), cv::Vec3b(10, 20, 30));
    EXPECT_EQ(page.at<cv::Vec3b>(49, 99), cv::Vec3b(10, 20, 30));
}

TEST(StackImagesTest, GrayTypeConvertsColourInputs) {
    const cv::Mat lower(4, 4, CV_8UC1, cv::Scalar(7));
    const cv::Mat upper(2, 4, CV_8UC3, cv::Scalar(255, 0, 0));
    // Rows 0 to 1 come from the upper picture and rows 2 to 5 from the lower one.
    const cv::Mat page = StackImages(lower, upper, kComposeGray);
    ASSERT_EQ(page.type(), CV_8UC1);
    EXPECT_EQ(page.at<uchar>(0, 0), 29);  // pure blue through the BGR weights
    EXPECT_EQ(page.at<uchar>(5, 3), 7);
    EXPECT_EQ(upper.type(), CV_8UC3);  // the caller's picture is left alone
    // Either input being empty gives an empty page.
    EXPECT_TRUE(StackImages(cv::Mat(), upper, kComposeGray).empty());
    EXPECT_TRUE(StackImages(lower, cv::Mat(), kComposeGray).empty());
}

TEST(ArrangeThreeTest, BandOnTopBottomAligned) {
    const cv::Mat main(10, 50, CV_8UC3, cv::Scalar(1, 1, 1));
    const cv::Mat left(6, 20, CV_8UC3, cv::Scalar(2, 2, 2));
    const cv::Mat right(4, 40, CV_8UC3, cv::Scalar(3, 3, 3));
    // The top band holds left then right, 20 + 40 = 60 wide and max(6, 4) = 6 tall. Main goes
    // below it, so the page is 60 × 16.
    const cv::Mat page = ArrangeThree(main, left, right, kComposeColour);
    ASSERT_EQ(page.size(), cv::Size(60, 16));
    EXPECT_EQ(page.at<cv::Vec3b>(0, 0), cv::Vec3b(2, 2, 2));
    EXPECT_EQ(page.at<cv::Vec3b>(1, 20), cv::Vec3b(255, 255, 255));  // right starts lower
    // The shorter right picture sits at the band's bottom, with 6 − 4 = 2 white rows above it.
    EXPECT_EQ(page.at<cv::Vec3b>(2, 20), cv::Vec3b(3, 3, 3));
    EXPECT_EQ(page.at<cv::Vec3b>(5, 59), cv::Vec3b(3, 3, 3));
    EXPECT_EQ(page.at<cv::Vec3b>(6, 0), cv::Vec3b(1, 1, 1));
    // Main is only 50 wide, so columns 50 to 59 below the band are white.
    EXPECT_EQ(page.at<cv::Vec3b>(15, 55), cv::Vec3b(255, 255, 255));
    // A missing side picture gives no page.
    EXPECT_TRUE(ArrangeThree(main, cv::Mat(), right, kComposeColour).empty());
}

// A page on a dark desk, turned by 10 degrees.
cv::Mat DeskWithPage() {
    cv::Mat desk(600, 800, CV_8UC3, cv::Scalar(40, 40, 40));
    // The page is 420 × 300, centred at (400, 300) and turned 10 degrees.
    const cv::RotatedRect page({400, 300}, {420, 300}, 10);
    cv::Point2f corners[4];
    page.points(corners);
    std::vector<cv::Point> polygon(corners, corners + 4);
    cv::fillConvexPoly(desk, polygon, cv::Scalar(235, 235, 235), cv::LINE_AA);
    cv::putText(desk, "TEXT", {330, 310}, cv::FONT_HERSHEY_SIMPLEX, 1.5, cv::Scalar(0, 0, 0), 3);
    return desk;
}

TEST(ProcessDocumentTest, EmptySourceLeavesTheListAlone) {
    std::vector<cv::Mat> out(1);
    // With no source the call returns 1 and leaves the one existing entry in place.
    EXPECT_EQ(ProcessDocument(cv::Mat(), out, cv::Mat(), {}), 1);
    EXPECT_EQ(out.size(), 1u);
}

TEST(ProcessDocumentTest, AutomaticCropCutsThePageUpright) {
    DocumentPipeline pipeline;
    pipeline.cropMode = kCropAutomatic;
    std::vector<cv::Mat> out;
    EXPECT_EQ(ProcessDocument(DeskWithPage(), out, cv::Mat(), pipeline), 0);
    ASSERT_EQ(out.size(), 1u);
    // The cut comes back upright, within 20 pixels of the page's own 420 × 300.
    EXPECT_NEAR(out[0].cols, 420, 20);
    EXPECT_NEAR(out[0].rows, 300, 20);
}

TEST(ProcessDocumentTest, NothingFoundKeepsTheSourceNotTheCompanion) {
    const cv::Mat plain(200, 300, CV_8UC3, cv::Scalar(90, 90, 90));
    const cv::Mat companion(200, 300, CV_8UC3, cv::Scalar(5, 5, 5));
    DocumentPipeline pipeline;
    pipeline.cropMode = kCropAutomatic;
    std::vector<cv::Mat> out;
    ProcessDocument(plain, out, companion, pipeline);
    ASSERT_EQ(out.size(), 1u);
    // A uniform gray frame has no page to find, so the output is the source (90), not the
    // companion (5).
    EXPECT_EQ(out[0].at<cv::Vec3b>(0, 0), cv::Vec3b(90, 90, 90));
}

TEST(ProcessDocumentTest, CustomBoxCutsTheCompanionOrNothing) {
    const cv::Mat source(100, 100, CV_8UC3, cv::Scalar(1, 1, 1));
    const cv::Mat companion(100, 100, CV_8UC3, cv::Scalar(2, 2, 2));
    DocumentPipeline pipeline;
    pipeline.cropMode = kCropCustom;
    pipeline.customCrop = {10, 20, 60, 50};
    std::vector<cv::Mat> out;
    ProcessDocument(source, out, companion, pipeline);
    ASSERT_EQ(out.size(), 1u);
    // The box {10, 20, 60, 50} gives 60 − 10 = 50 across and 50 − 20 = 30 down, cut from the
    // companion, whose pixels are 2.
    EXPECT_EQ(out[0].size(), cv::Size(50, 30));
    EXPECT_EQ(out[0].at<cv::Vec3b>(0, 0), cv::Vec3b(2, 2, 2));

    pipeline.customCrop = {200, 200, 300, 300};
    out.clear();
    // A box wholly outside the 100 × 100 image yields no output and a return of 0.
    EXPECT_EQ(ProcessDocument(source, out, companion, pipeline), 0);
    EXPECT_TRUE(out.empty());
}

TEST(ProcessDocumentTest, StagesNeverWriteIntoTheCallersPicture) {
    const cv::Mat source(50, 50, CV_8UC3, cv::Scalar(10, 10, 10));
    DocumentPipeline pipeline;
    pipeline.colour = 3;  // inverted, in place
    pipeline.watermark = [](cv::Mat& image) {
        image.setTo(cv::Scalar::all(77));
        return true;
    };
    std::vector<cv::Mat> out;
    // Inversion and the watermark both write in place, yet the source keeps its 10s, so the
    // pipeline works on its own copy.
    ProcessDocument(source, out, cv::Mat(), pipeline);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(source.at<cv::Vec3b>(0, 0), cv::Vec3b(10, 10, 10));
    EXPECT_EQ(out[0].at<cv::Vec3b>(0, 0), cv::Vec3b(77, 77, 77));
}

TEST(ProcessDocumentTest, WatermarkBeforeBlackAndWhiteAfterOtherModes) {
    const cv::Mat source(80, 80, CV_8UC3, cv::Scalar(200, 200, 200));
    const struct {
        int colour;
        int channelsSeen;
    } cases[] = {{0, 3}, {1, 1}, {2, 3}, {3, 3}};
    for (const auto& c : cases) {
        int seen = 0;
        DocumentPipeline pipeline;
        pipeline.colour = c.colour;
        pipeline.watermark = [&seen](cv::Mat& image) {
            // Records the channel count of the image that reaches the watermark stage.
            seen = image.channels();
            return true;
        };
        std::vector<cv::Mat> out;
        ProcessDocument(source, out, cv::Mat(), pipeline);
        ASSERT_EQ(out.size(), 1u);
        // Only colour mode 1 hands the watermark a one-channel image; modes 0, 2 and 3 hand it
        // three channels.
        EXPECT_EQ(seen, c.channelsSeen) << c.colour;
    }
}

TEST(ProcessDocumentTest, UnpreparableWatermarkDropsDocumentButNotCompanion) {
    const cv::Mat source(40, 40, CV_8UC3, cv::Scalar(100, 100, 100));
    const WatermarkStage invalid = [](cv::Mat&) { return false; };
    DocumentPipeline pipeline;
    pipeline.watermark = invalid;
    std::vector<cv::Mat> out;
    // A watermark stage that reports false drops the document: nothing is added and 0 is returned.
    EXPECT_EQ(ProcessDocument(source, out, cv::Mat(), pipeline), 0);
    EXPECT_TRUE(out.empty());
    // The same failing stage does not stop the companion from coming out.
    EXPECT_FALSE(ProcessCompanion(source, 0, 0, invalid).empty());
}

TEST(ProcessCompanionTest, ColourStageWithoutTouchingTheInput) {
    const cv::Mat portrait(30, 30, CV_8UC3, cv::Scalar(255, 0, 0));
    const cv::Mat gray = ProcessCompanion(portrait, 1, 0, {});
    ASSERT_EQ(gray.type(), CV_8UC1);
    // 76 is 255 × 0.299, so this conversion weighs the first channel as red, while StackImages
    // gives the same pixel 29.
    EXPECT_EQ(gray.at<uchar>(0, 0), 76);
    const cv::Mat kept = ProcessCompanion(portrait, 0, 0, [](cv::Mat& image) {
        image.setTo(cv::Scalar::all(1));
        return true;
    });
    EXPECT_EQ(kept.at<cv::Vec3b>(0, 0), cv::Vec3b(1, 1, 1));
    // The stage changes the result, not the portrait passed in.
    EXPECT_EQ(portrait.at<cv::Vec3b>(0, 0), cv::Vec3b(255, 0, 0));
    // An empty companion gives an empty result.
    EXPECT_TRUE(ProcessCompanion(cv::Mat(), 1, 0, {}).empty());
}

}  // namespace
}  // namespace lumigrab
