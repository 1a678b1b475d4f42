// The GIF writer's own compression and palette: grey pictures come back exactly, whatever the
// LZW table goes through, and colour pages keep the colour error of a palette chosen on every
// pixel.
#include "camera/DemoPage.h"
#include "imaging/ImageFileReader.h"
#include "output/ImageFileWriter.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <functional>
#include <string>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;

class GifEncoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("gif-encoder-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The picture written as a GIF and read back (three channels).
    cv::Mat RoundTrip(const cv::Mat& picture) {
        const fs::path path = folder_ / "picture.gif";
        EXPECT_TRUE(ImageFileWriter().WriteImageFile(path, picture));
        return ReadImageFile(path);
    }

    fs::path folder_;
};

cv::Mat Noise(cv::Size size, int levels) {
    cv::Mat grey(size, CV_8UC1);
    cv::RNG(7).fill(grey, cv::RNG::UNIFORM, 0, levels);
    return grey;
}

struct GreyCase {
    const char* name;
    std::function<cv::Mat()> picture;
};

void PrintTo(const GreyCase& c, std::ostream* os) {
    *os << c.name;
}

class GifGreyRoundTrip : public GifEncoderTest, public ::testing::WithParamInterface<GreyCase> {};

TEST_P(GifGreyRoundTrip, ComesBackExactly) {
    const cv::Mat grey = GetParam().picture();
    const cv::Mat back = RoundTrip(grey);
    ASSERT_EQ(back.size(), grey.size());
    cv::Mat backGrey;
    cv::cvtColor(back, backGrey, cv::COLOR_BGR2GRAY);
    EXPECT_EQ(cv::norm(backGrey, grey, cv::NORM_INF), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, GifGreyRoundTrip,
    ::testing::Values(
        GreyCase{"OnePixel", [] { return cv::Mat(1, 1, CV_8UC1, cv::Scalar(77)); }},
        GreyCase{"OneRow",
                 [] {
                     return Noise({999, 1}, 256);
                 }},
        GreyCase{"OneColumn",
                 [] {
                     return Noise({1, 999}, 256);
                 }},
        // Every string new: codes widen to 12 bits and the table starts afresh many times.
        GreyCase{"NoiseOfAllLevels",
                 [] {
                     return Noise({640, 480}, 256);
                 }},
        // Long strings of few levels: the table fills with long strings before it restarts.
        GreyCase{"NoiseOfTwoLevels",
                 [] {
                     return Noise({1500, 1000}, 2);
                 }},
        GreyCase{"OneLevel", [] { return cv::Mat(1200, 1600, CV_8UC1, cv::Scalar(255)); }},
        GreyCase{"Gradient",
                 [] {
                     cv::Mat grey(300, 256, CV_8UC1);
                     for (int x = 0; x < grey.cols; ++x)
                         grey.col(x).setTo(x);
                     return grey;
                 }}),
    [](const ::testing::TestParamInfo<GreyCase>& info) { return std::string(info.param.name); });

// Pages of 2080 x 1560 pixels, large enough that the palette is chosen on a sample. The bounds
// are 0.5 dB below the PSNR of a palette chosen on every pixel at the quantiser's default
// speed with dithering (52.01 dB for the photograph, 71.48 dB for the demo page).
TEST_F(GifEncoderTest, ColourErrorStaysNearAPaletteOfEveryPixel) {
    const cv::Size size(2080, 1560);
    cv::Mat photo = cv::imread(LUMIGRAB_TESTDATA "/documents/a4-on-dark-background.jpg");
    ASSERT_FALSE(photo.empty());
    cv::resize(photo, photo, size, 0, 0, cv::INTER_AREA);
    const cv::Mat demo = DrawDemoPage(1, 1, {size.height, size.width});

    const cv::Mat photoBack = RoundTrip(photo);
    ASSERT_EQ(photoBack.size(), size);
    EXPECT_GE(cv::PSNR(photoBack, photo), 52.01 - 0.5);
    const cv::Mat demoBack = RoundTrip(demo);
    ASSERT_EQ(demoBack.size(), demo.size());
    EXPECT_GE(cv::PSNR(demoBack, demo), 71.48 - 0.5);
}

}  // namespace
}  // namespace lumigrab
