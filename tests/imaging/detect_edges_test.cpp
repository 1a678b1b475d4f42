// The edge strength computed in parallel stripes equals a plain whole-image pass.
#include "imaging/EdgeStrength.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace lumigrab {
namespace {

// Reference pass: each channel is median-filtered, then Sobel x and y gradients are taken in
// float, and their absolute values are summed over all channels.
cv::Mat WholeImageStrength(const cv::Mat& image, int median, int aperture) {
    std::vector<cv::Mat> channels;
    cv::split(image, channels);
    cv::Mat sum = cv::Mat::zeros(image.size(), CV_32F);
    for (const cv::Mat& channel : channels) {
        cv::Mat filtered, gx, gy;
        cv::medianBlur(channel, filtered, median);
        cv::Sobel(filtered, gx, CV_32F, 1, 0, aperture);
        cv::Sobel(filtered, gy, CV_32F, 0, 1, aperture);
        sum += cv::abs(gx) + cv::abs(gy);
    }
    return sum;
}

struct EdgeCase {
    cv::Size size;
    int type;
    int median;
    int aperture;
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.size << " type " << c.type << " median " << c.median << " aperture " << c.aperture;
}

class EdgeStrengthCases : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeStrengthCases, EqualsWholeImagePass) {
    const EdgeCase& c = GetParam();
    cv::Mat image(c.size, c.type);
    // The fixed seed gives the same image every run; the Gaussian blur then smooths the noise so
    // gradients vary gradually.
    cv::RNG(7).fill(image, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(256));
    cv::GaussianBlur(image, image, cv::Size(5, 5), 1.5);
    const cv::Mat striped = EdgeStrength(image, c.median, c.aperture);
    const cv::Mat whole = WholeImageStrength(image, c.median, c.aperture);
    ASSERT_EQ(striped.size(), whole.size());
    // The stripe results must equal the whole-image pass exactly, with no tolerance at stripe
    // joins.
    EXPECT_EQ(cv::norm(striped, whole, cv::NORM_INF), 0);
}

// The sizes include heights that split unevenly, a single pixel, and a 7-row image shorter than
// the 9-wide median. A grey input and an aperture of 1 are covered as well.
INSTANTIATE_TEST_SUITE_P(
    Sizes, EdgeStrengthCases,
    ::testing::Values(EdgeCase{{832, 624}, CV_8UC3, 9, 3}, EdgeCase{{333, 97}, CV_8UC3, 9, 3},
                      EdgeCase{{50, 7}, CV_8UC3, 9, 5}, EdgeCase{{1, 1}, CV_8UC3, 9, 3},
                      EdgeCase{{200, 150}, CV_8UC1, 5, 3}, EdgeCase{{200, 150}, CV_8UC3, 3, 1}),
    [](const auto& info) {
        const EdgeCase& c = info.param;
        return std::string(c.type == CV_8UC1 ? "Grey" : "Colour") + std::to_string(c.size.width) +
               "x" + std::to_string(c.size.height) + "Median" + std::to_string(c.median) +
               "Aperture" + std::to_string(c.aperture);
    });

TEST(ThresholdEdges, MarksOnlyValuesAboveMeanPlusFactorTimesRootDeviation) {
    cv::Mat strength = cv::Mat::zeros(10, 10, CV_32F);
    strength.at<float>(2, 2) = 100;
    strength.at<float>(5, 5) = 20;
    // mean 1.2, standard deviation about 10.2: threshold 1.2 + 2 * 3.19 = 7.6.
    const cv::Mat edges = ThresholdEdges(strength, 2.0);
    ASSERT_EQ(edges.type(), CV_8UC1);
    EXPECT_EQ(edges.at<uchar>(2, 2), 255);
    EXPECT_EQ(edges.at<uchar>(5, 5), 255);
    EXPECT_EQ(cv::countNonZero(edges), 2);
    // With factor 8 the threshold is 1.2 + 8 x 3.19 = 26.7, so the value 100 passes and the value
    // 20 no longer does.
    EXPECT_EQ(cv::countNonZero(ThresholdEdges(strength, 8.0)), 1);
}

}  // namespace
}  // namespace lumigrab
