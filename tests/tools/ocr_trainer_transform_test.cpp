// The OCR template trainer's transform: class-separating axes, and guard axes along which shapes
// that are no character stray from the classes they come nearest to.
#include "Model.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <random>
#include <vector>

namespace lumigrab::trainer {
namespace {

constexpr int kDims = 6;
constexpr int kClasses = 5;
constexpr int kPerClass = 200;
// The axis along which the shapes that are no character stray (no class mean differs on it).
constexpr int kStrayAxis = 5;

cv::Mat Noise(int rows, std::mt19937& random) {
    std::normal_distribution<float> noise(0.0f, 1.0f);
    cv::Mat m(rows, kDims, CV_32F);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kDims; ++c)
            m.at<float>(r, c) = noise(random);
    }
    return m;
}

cv::Mat ClassMean(int c) {
    cv::Mat mean = cv::Mat::zeros(1, kDims, CV_32F);
    mean.at<float>(0, 0) = 8.0f * static_cast<float>(c % 3);
    mean.at<float>(0, 1) = 8.0f * static_cast<float>(c / 3);
    return mean;
}

// Classes that differ on the first two axes only, with unit noise on every axis.
std::vector<ClassSamples> Classes(std::mt19937& random) {
    std::vector<ClassSamples> samples;
    for (int c = 0; c < kClasses; ++c)
        samples.push_back(Noise(kPerClass, random) + cv::repeat(ClassMean(c), kPerClass, 1));
    return samples;
}

// Shapes near each class on the class axes, but far off along the stray axis.
cv::Mat Strays(std::mt19937& random) {
    cv::Mat strays;
    for (int c = 0; c < kClasses; ++c) {
        cv::Mat rows = Noise(40, random) + cv::repeat(ClassMean(c), 40, 1);
        for (int r = 0; r < rows.rows; ++r)
            rows.at<float>(r, kStrayAxis) += r % 2 == 0 ? 10.0f : -10.0f;
        strays.push_back(rows);
    }
    return strays;
}

TrainingSettings Settings(int dims, int guards) {
    TrainingSettings settings;
    settings.dims = dims;
    settings.guardDims = guards;
    settings.threads = 2;
    return settings;
}

// Mean squared distance of the strays to their own class's mean after the transform, against
// that of the class's genuine samples.
double StrayToGenuineRatio(const cv::Mat& transform, const std::vector<ClassSamples>& samples,
                           const cv::Mat& strays) {
    double stray = 0, genuine = 0;
    for (int c = 0; c < kClasses; ++c) {
        cv::Mat x;
        samples[c].convertTo(x, CV_64F);
        cv::Mat mean;
        cv::reduce(x, mean, 0, cv::REDUCE_AVG, CV_64F);
        const cv::Mat centre = transform * mean.t();
        for (int r = 0; r < x.rows; ++r)
            genuine += cv::norm(transform * x.row(r).t() - centre, cv::NORM_L2SQR) / x.rows;
        cv::Mat y;
        strays.rowRange(c * 40, c * 40 + 40).convertTo(y, CV_64F);
        for (int r = 0; r < y.rows; ++r)
            stray += cv::norm(transform * y.row(r).t() - centre, cv::NORM_L2SQR) / y.rows;
    }
    return stray / genuine;
}

TEST(OcrTrainerTransform, GuardAxesKeepShapesThatAreNoCharacterAwayFromTheClasses) {
    std::mt19937 random(7);
    const std::vector<ClassSamples> samples = Classes(random);
    const cv::Mat strays = Strays(random);
    const cv::Mat plain = LearnTransform(samples, {strays}, Settings(2, 0));
    const cv::Mat guarded = LearnTransform(samples, {strays}, Settings(3, 1));
    ASSERT_EQ(plain.rows, 2);
    ASSERT_EQ(guarded.rows, 3);
    // On the class-separating axes alone a stray lies as near its class as the class's own
    // samples.
    EXPECT_LT(StrayToGenuineRatio(plain, samples, strays), 2.0);
    EXPECT_GT(StrayToGenuineRatio(guarded, samples, strays), 10.0);
}

TEST(OcrTrainerTransform, GuardAxesLeaveTheClassSeparatingAxesAsTheyWere) {
    std::mt19937 random(11);
    const std::vector<ClassSamples> samples = Classes(random);
    const cv::Mat strays = Strays(random);
    const cv::Mat separating = LearnTransform(samples, {}, Settings(2, 0));
    const cv::Mat guarded = LearnTransform(samples, {strays}, Settings(3, 1));
    EXPECT_LT(cv::norm(guarded.rowRange(0, 2) - separating, cv::NORM_INF), 1e-9);
}

}  // namespace
}  // namespace lumigrab::trainer
