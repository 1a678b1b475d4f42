// The detection's median filter gives exactly cv::medianBlur's result.
#include "imaging/Median.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace lumigrab {
namespace {

// One case: the image size and the median aperture that our filter and cv::medianBlur both get.
struct MedianCase {
    cv::Size size;
    int aperture;
};

void PrintTo(const MedianCase& c, std::ostream* os) {
    *os << c.size << " aperture " << c.aperture;
}

class MedianBlurCases : public ::testing::TestWithParam<MedianCase> {};

TEST_P(MedianBlurCases, EqualsOpenCv) {
    const MedianCase& c = GetParam();
    cv::Mat image(c.size, CV_8UC1);
    // The fixed seed gives the same image on every run, and the upper bound 256 is exclusive, so
    // values span 0 to 255.
    cv::RNG(11).fill(image, cv::RNG::UNIFORM, 0, 256);
    // Smooth areas and hard steps as well as noise: many equal values in a window.
    image(cv::Rect(0, 0, c.size.width / 2, c.size.height)) /= 64;
    cv::Mat ours, theirs;
    MedianBlur(image, ours, c.aperture);
    cv::medianBlur(image, theirs, c.aperture);
    ASSERT_EQ(ours.size(), theirs.size());
    // NORM_INF is the largest absolute pixel difference, so 0 means every pixel matches exactly.
    EXPECT_EQ(cv::norm(ours, theirs, cv::NORM_INF), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MedianBlurCases,
                         ::testing::Values(MedianCase{{832, 624}, 9}, MedianCase{{100, 80}, 3},
                                           MedianCase{{100, 80}, 5}, MedianCase{{37, 21}, 7},
                                           MedianCase{{16, 9}, 9}, MedianCase{{15, 15}, 9},
                                           MedianCase{{1, 1}, 9}, MedianCase{{3, 40}, 15},
                                           MedianCase{{64, 48}, 17}, MedianCase{{50, 50}, 1}),
                         [](const auto& info) {
                             // Names each instance from its parameters, for example
                             // "832x624Aperture9".
                             const MedianCase& c = info.param;
                             return std::to_string(c.size.width) + "x" +
                                    std::to_string(c.size.height) + "Aperture" +
                                    std::to_string(c.aperture);
                         });

TEST(MedianRows, StripesMatchTheWholeImage) {
    cv::Mat image(97, 131, CV_8UC1);
    cv::RNG(3).fill(image, cv::RNG::UNIFORM, 0, 256);
    // Padded once for aperture 9 and shared by every stripe.
    const cv::Mat padded = PadForMedian(image, 9);
    // Zero-filled, so any row the stripes leave unwritten would show up as a difference.
    cv::Mat striped(image.size(), CV_8UC1, cv::Scalar(0));
    // Stripes of 20 rows; std::min cuts the last one to rows 80 to 97, so 17 rows.
    for (int top = 0; top < image.rows; top += 20) {
        MedianRows(padded, 9, top, std::min(top + 20, image.rows), striped);
    }
    cv::Mat whole;
    cv::medianBlur(image, whole, 9);
    EXPECT_EQ(cv::norm(striped, whole, cv::NORM_INF), 0);
}

}  // namespace
}  // namespace lumigrab
