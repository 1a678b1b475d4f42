// DPI calibration with an ID-1 card: the scale of the picture, the card rule, and the card found
// on drawn plates and on real photos.
#include "imaging/DpiCalibration.h"
#include "imaging/ImageFileReader.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>

namespace lumigrab {
namespace {

// A dark plate with a light object of `object` pixels in its middle, turned by `angle` degrees.
cv::Mat Plate(cv::Size plate, cv::Size2f object, float angle = 0) {
    cv::Mat image(plate, CV_8UC3, cv::Scalar(40, 45, 50));
    const cv::RotatedRect rect(cv::Point2f(plate.width / 2.0f, plate.height / 2.0f), object, angle);
    cv::Point2f corners[4];
    rect.points(corners);
    std::vector<cv::Point> polygon(corners, corners + 4);
    cv::fillConvexPoly(image, polygon, cv::Scalar(225, 230, 235), cv::LINE_AA);
    return image;
}

TEST(DpiCalibrationTest, CardCutAtThreeHundredDpiIsAccepted) {
    // 1011 x 638 pixels less the 10-pixel margins on every side.
    const auto dpi = CardResolution(cv::Size(991, 618));
    ASSERT_TRUE(dpi.has_value());
    EXPECT_NEAR(*dpi, 292.4, 0.1);
    EXPECT_EQ(CardResolution(cv::Size(618, 991)), dpi);  // portrait the same
}

TEST(DpiCalibrationTest, SidesOfAnotherShapeAreRefused) {
    EXPECT_FALSE(CardResolution(cv::Size(1414, 1000)).has_value());  // A4, 12 % apart
    EXPECT_FALSE(CardResolution(cv::Size(0, 10)).has_value());
}

struct PlateCase {
    const char* name;
    cv::Size2f object;
    float angle;
    bool accepted;
};

class DpiCalibrationPlateTest : public ::testing::TestWithParam<PlateCase> {};

TEST_P(DpiCalibrationPlateTest, CardOnThePlateIsMeasured) {
    const PlateCase& c = GetParam();
    const auto dpi = MeasureCardResolution(Plate(cv::Size(2000, 1500), c.object, c.angle));
    ASSERT_EQ(dpi.has_value(), c.accepted);
    if (c.accepted) {
        // A card of 1011 x 638 pixels is 300 dpi; the 10-pixel margins take about 2.5 % off.
        EXPECT_NEAR(*dpi, 292.4, 4.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Plates, DpiCalibrationPlateTest,
                         ::testing::Values(PlateCase{"CardStraight", {1011, 638}, 0, true},
                                           PlateCase{"CardTurned", {1011, 638}, 12, true},
                                           PlateCase{"SquareSheet", {900, 900}, 0, false},
                                           PlateCase{"A4Sheet", {1273, 900}, 0, false},
                                           PlateCase{"NothingOnThePlate", {0, 0}, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DpiCalibrationTest, PictureIsScaledToTheCaptureWidth) {
    const cv::Mat frame(480, 640, CV_8UC3, cv::Scalar::all(0));
    EXPECT_EQ(ScaleForCalibration(frame, false, 640, 1280).size(), cv::Size(1280, 960));
    // A still goes by its longer side, a frame by the stream's width.
    const cv::Mat still(1000, 750, CV_8UC3, cv::Scalar::all(0));
    EXPECT_EQ(ScaleForCalibration(still, true, 0, 500).size(), cv::Size(375, 500));
    EXPECT_EQ(ScaleForCalibration(frame, false, 1280, 1280).size(), frame.size());
    // Within 0.1 % and with no capture width set the picture is used as it is.
    EXPECT_EQ(ScaleForCalibration(frame, false, 640, 640).data, frame.data);
    EXPECT_EQ(ScaleForCalibration(frame, false, 640, -1).data, frame.data);
}

struct PhotoCase {
    const char* name;
    const char* file;
    bool accepted;
};

class DpiCalibrationPhotoTest : public ::testing::TestWithParam<PhotoCase> {};

TEST_P(DpiCalibrationPhotoTest, RealPhotos) {
    const cv::Mat photo =
        ReadImageFile(std::string(LUMIGRAB_TESTDATA) + "/documents/" + GetParam().file);
    ASSERT_FALSE(photo.empty());
    EXPECT_EQ(MeasureCardResolution(photo).has_value(), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Photos, DpiCalibrationPhotoTest,
                         ::testing::Values(PhotoCase{"Card", "card-on-dark-background.webp", true},
                                           PhotoCase{"A4Page", "a4-on-dark-background.jpg", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumigrab
