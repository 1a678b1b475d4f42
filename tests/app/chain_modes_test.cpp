// GrabAndProcess over scripted devices: which devices each mode reads, how their pictures
// are fitted, processed and composed.
#include "FakeCaptureSource.h"
#include "app/GrabAndProcess.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace lumigrab {
namespace {

// cv::Mat takes rows first, so height comes before width here. Every channel of every pixel is set
// to value.
cv::Mat Solid(int width, int height, uchar value) {
    return cv::Mat(height, width, CV_8UC3, cv::Scalar::all(value));
}

// Two white cards lying apart on a dark plate.
cv::Mat TwoCards() {
    cv::Mat plate = Solid(800, 600, 30);
    // Both cards are 260 x 170. The first spans x 80 to 340 and the second x 460 to 720, so a
    // 120-pixel dark gap lies between them.
    cv::rectangle(plate, cv::Rect(80, 150, 260, 170), cv::Scalar::all(235), cv::FILLED);
    cv::rectangle(plate, cv::Rect(460, 300, 260, 170), cv::Scalar::all(235), cv::FILLED);
    return plate;
}

// The three fakes are always handed to GrabAndProcess in the order document, portrait, additional.
class ChainModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With -1 capture sizes the document frame keeps its own size, as
        // ModeZeroKeepsTheFrameWithoutCrop shows. Tests set real sizes only where they check
        // scaling.
        settings_.documentDevice.captureWidth = -1;
        settings_.documentDevice.captureHeight = -1;
        settings_.portraitDevice.captureWidth = -1;
        settings_.portraitDevice.captureHeight = -1;
        settings_.additionalDevice.captureWidth = -1;
        settings_.additionalDevice.captureHeight = -1;
        settings_.XDPI = settings_.YDPI = -1;
        settings_.REFDPI = -1.f;
        settings_.TwoIMAGEIN1 = false;
        // The three pictures differ in size and grey level (120, 200, 10), so a result's size or
        // pixel value tells which device it came from.
        document_.frame = Solid(400, 300, 120);
        portrait_.regions = {Solid(60, 40, 200)};
        additional_.regions = {Solid(50, 30, 10)};
    }

    // The mode is written into the fixture's settings, so it stays set for later calls in the same
    // test.
    std::vector<cv::Mat> Grab(int mode, GrabOptions options = {}) {
        settings_.deviceMode = mode;
        return GrabAndProcess(settings_, {&document_, &portrait_, &additional_}, options);
    }

    SystemSettings settings_;
    FakeCaptureSource document_, portrait_, additional_;
};

TEST_F(ChainModesTest, ModeZeroKeepsTheFrameWithoutCrop) {
    const std::vector<cv::Mat> images = Grab(0);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].size(), cv::Size(400, 300));
}

// The 800 x 600 capture size is twice the 400 x 300 frame. Read as left, top, right, bottom, the
// crop box is 100 x 50, and doubled it gives the expected 200 x 100.
TEST_F(ChainModesTest, ModeZeroScalesFrameAndCropBoxTogether) {
    settings_.documentDevice.captureWidth = 800;
    settings_.documentDevice.captureHeight = 600;
    settings_.CUTPAGETYPE = 2;
    document_.crop = {10, 20, 110, 70};
    const std::vector<cv::Mat> images = Grab(0);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].size(), cv::Size(200, 100));
    EXPECT_EQ(settings_.customCropRect, EdgeRect{});  // only picture-in-picture stores it
}

// The still, not the 1280 x 960 stream, is scaled to the 3264 capture width. The height scales by
// the same factor: 3000 * 3264 / 4000 = 2448.
TEST_F(ChainModesTest, StillPinPictureIsUsedWhenConfigured) {
    settings_.StillCapture = true;
    settings_.documentDevice.captureWidth = 3264;
    document_.still = Solid(4000, 3000, 90);
    document_.resolution = {1280, 960};
    const std::vector<cv::Mat> images = Grab(0);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].size(), cv::Size(3264, 2448));
}

// With default options three empty frames give no picture, but a 5000 ms wait lets a frame arrive.
// The count is set again so both calls start from three empty frames.
TEST_F(ChainModesTest, WaitsBoundedForTheFirstFrame) {
    document_.emptyFramesFirst = 3;
    EXPECT_TRUE(Grab(0).empty());
    document_.emptyFramesFirst = 3;
    EXPECT_EQ(Grab(0, {std::chrono::milliseconds(5000)}).size(), 1u);
}

// Mode 6 needs all three devices, so a null additional device yields nothing. With no devices at
// all, every mode from 0 to 5 yields nothing too.
TEST_F(ChainModesTest, MissingDevicesGiveNothing) {
    settings_.deviceMode = 6;
    EXPECT_TRUE(GrabAndProcess(settings_, {&document_, &portrait_, nullptr}).empty());
    for (int mode : {0, 1, 2, 3, 4, 5}) {
        settings_.deviceMode = mode;
        EXPECT_TRUE(GrabAndProcess(settings_, {}).empty()) << mode;
    }
}

TEST_F(ChainModesTest, PortraitAloneIsNeverShadowCorrected) {
    // Each column's grey level is 140 + x / 3, running from 140 to 239. This gives the uneven
    // lighting a shadow correction would flatten.
    cv::Mat lit(200, 300, CV_8UC3);
    for (int x = 0; x < lit.cols; ++x)
        lit.col(x).setTo(cv::Scalar::all(140 + x / 3));
    portrait_.regions = {lit};
    settings_.SHADOW = true;
    const std::vector<cv::Mat> images = Grab(1);
    ASSERT_EQ(images.size(), 1u);
    // A zero maximum difference means the output is pixel-identical to the input.
    EXPECT_EQ(cv::norm(images[0], lit, cv::NORM_INF), 0.0);
}

TEST_F(ChainModesTest, AdditionalAloneGoesThroughTheCompanionPipeline) {
    settings_.COLOR = 1;
    const std::vector<cv::Mat> images = Grab(2);
    ASSERT_EQ(images.size(), 1u);
    // COLOR 1 turns the additional device's picture into a single-channel one while keeping its 50
    // x 30 size.
    EXPECT_EQ(images[0].type(), CV_8UC1);
    EXPECT_EQ(images[0].size(), cv::Size(50, 30));
}

TEST_F(ChainModesTest, EachDocumentGetsTheSecondDevicesPictureAbove) {
    document_.frame = TwoCards();
    settings_.CUTPAGETYPE = 1;
    settings_.ISMUTICUTPAGE = true;
    for (int mode : {3, 4}) {
        const cv::Mat& second = mode == 3 ? portrait_.regions[0] : additional_.regions[0];
        const std::vector<cv::Mat> images = Grab(mode);
        // Each of the two cards becomes its own page.
        ASSERT_EQ(images.size(), 2u) << mode;
        for (const cv::Mat& page : images) {
            // The page's top-left pixel is the second device's picture. The sampled point lies
            // midway down the area below that picture, where the card must be bright.
            EXPECT_EQ(page.at<cv::Vec3b>(0, 0), second.at<cv::Vec3b>(0, 0));
            EXPECT_GT(page.at<cv::Vec3b>((second.rows + page.rows) / 2, page.cols / 2)[0], 200);
        }
    }
}

TEST_F(ChainModesTest, SecondDeviceWithoutCropRegionsEmptiesTheResult) {
    portrait_.regions.clear();
    EXPECT_TRUE(Grab(3).empty());
}

// In picture-in-picture mode the crop is cut from the document's bitmap (grey 77). The box doubles
// to 100 x 100 and is stored back into the caller's settings; without a bitmap the result is
// empty.
TEST_F(ChainModesTest, PictureInPictureCutsFromTheCombinedPicture) {
    settings_.TwoIMAGEIN1 = true;
    settings_.CUTPAGETYPE = 2;
    settings_.documentDevice.captureWidth = 800;
    settings_.documentDevice.captureHeight = 600;
    document_.bitmap = Solid(400, 300, 77);
    document_.crop = {0, 0, 50, 50};
    const std::vector<cv::Mat> images = Grab(3);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].size(), cv::Size(100, 100));
    EXPECT_EQ(images[0].at<cv::Vec3b>(0, 0), cv::Vec3b(77, 77, 77));
    EXPECT_EQ(settings_.customCropRect, (EdgeRect{0, 0, 100, 100}));

    document_.bitmap.release();
    EXPECT_TRUE(Grab(3).empty());
}

TEST_F(ChainModesTest, ModeFiveStacksAdditionalAbovePortraitWithoutCropping) {
    settings_.CUTPAGETYPE = 1;
    const std::vector<cv::Mat> images = Grab(5);
    ASSERT_EQ(images.size(), 1u);
    // Width 60 is the wider of the two pictures, and height 70 is 30 + 40. Row 30 is therefore the
    // portrait's first row.
    EXPECT_EQ(images[0].size(), cv::Size(60, 70));
    EXPECT_EQ(images[0].at<cv::Vec3b>(0, 0), cv::Vec3b(10, 10, 10));
    EXPECT_EQ(images[0].at<cv::Vec3b>(30, 0), cv::Vec3b(200, 200, 200));
    EXPECT_EQ(settings_.CUTPAGETYPE, 1);  // only the call's copy stops cropping
}

TEST_F(ChainModesTest, ModeSixPutsBothCompanionsAboveTheDocument) {
    settings_.COLOR = 1;
    const std::vector<cv::Mat> images = Grab(6);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].type(), CV_8UC1);
    // The 340 rows match the document's 300 plus the portrait's 40, the taller of the two
    // companions.
    EXPECT_EQ(images[0].size(), cv::Size(400, 340));
    // A single empty additional region is enough to empty the whole result.
    additional_.regions = {cv::Mat()};
    EXPECT_TRUE(Grab(6).empty());
}

}  // namespace
}  // namespace lumigrab
