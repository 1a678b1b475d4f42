// The DPI calibration command on a scripted document camera: which picture it takes, how it is
// scaled, and the one failure message.
#include "FakeCaptureSource.h"
#include "app/DpiCalibrationCommand.h"
#include "app/RecordingUiPort.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace lumigrab {
namespace {

// A dark plate with a light object (an ID-1 card: 86 x 54 proportions) lying straight in its
// middle.
cv::Mat Plate(cv::Size plate, cv::Size card) {
    cv::Mat image(plate, CV_8UC3, cv::Scalar(40, 45, 50));
    image(cv::Rect((plate.width - card.width) / 2, (plate.height - card.height) / 2, card.width,
                   card.height))
        .setTo(cv::Scalar(225, 230, 235));
    return image;
}

class DpiCalibrationCommandTest : public ::testing::Test {
protected:
    void SetUp() override { settings_.documentDevice.captureWidth = 2000; }
    RecordingUiPort ui_;
    FakeCaptureSource camera_;
    SystemSettings settings_;
};

TEST_F(DpiCalibrationCommandTest, FrameScaledByTheStreamWidthGivesTheCardsResolution) {
    // A 1000-pixel stream showing a card at 150 dpi; captures are 2000 wide, so 300 dpi.
    camera_.frame = Plate({1000, 750}, {506, 319});
    const auto dpi = CalibrateDocumentCamera(&camera_, settings_, ui_, "Lumigrab");
    ASSERT_TRUE(dpi.has_value());
    EXPECT_NEAR(*dpi, 292.4, 5.0);
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(DpiCalibrationCommandTest, StillIsTakenWithStillCaptureOn) {
    settings_.StillCapture = true;
    camera_.still = Plate({2000, 1500}, {1011, 638});
    const auto dpi = CalibrateDocumentCamera(&camera_, settings_, ui_, "Lumigrab");
    ASSERT_TRUE(dpi.has_value());
    EXPECT_NEAR(*dpi, 292.4, 5.0);
}

struct FailureCase {
    const char* name;
    bool camera;
    cv::Mat frame;
};

class DpiCalibrationFailureTest : public DpiCalibrationCommandTest,
                                  public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DpiCalibrationFailureTest, ShowsTheOneMessage) {
    camera_.frame = GetParam().frame;
    const auto dpi =
        CalibrateDocumentCamera(GetParam().camera ? &camera_ : nullptr, settings_, ui_, "Lumigrab");
    EXPECT_FALSE(dpi.has_value());
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "DPI校准失败，请重试");
    EXPECT_EQ(ui_.messages[0].caption, "Lumigrab");
    EXPECT_EQ(ui_.messages[0].icon, MessageIcon::None);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DpiCalibrationFailureTest,
    ::testing::Values(FailureCase{"NoCamera", false, cv::Mat()},
                      FailureCase{"NoPicture", true, cv::Mat()},
                      FailureCase{"NoCard", true, cv::Mat(750, 1000, CV_8UC3, cv::Scalar::all(40))},
                      FailureCase{"A4Sheet", true, Plate({1000, 750}, {424, 300})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumigrab
