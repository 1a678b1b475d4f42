// The statistics of the template: a regularized LDA transform of the 512 gradient features and
// one modified quadratic discriminant model per class in the transformed space.
#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace lumigrab::trainer {

// Samples of one class: n x 512 floats, one sample per row.
using ClassSamples = cv::Mat;

struct ClassModel {
    std::string gbk;
    cv::Mat mean;          // K x 1, CV_64F
    cv::Mat eigenvectors;  // k x K, CV_64F
    cv::Mat weights;       // 1 x k, CV_64F
    double a = 1, b = 0;
};

struct TrainingSettings {
    int dims = 128;            // K, guard axes included
    int guardDims = 0;         // axes kept for telling shapes that are no character apart
    int eigenvectors = 10;     // k
    double ldaShrink = 0.05;   // share of the mean within-class variance added to its diagonal
    double classShrink = 0.5;  // pull of each class covariance towards the pooled one
    int threads = 2;
};

// K x 512 transform: the K - guardDims axes that maximise between-class over within-class
// scatter, then the guardDims axes along which shapes that are no character (`strays`, one
// n x 512 matrix of features per kind of shape) stray furthest, against the within-class
// scatter, from the class they come nearest to on the first axes. Class separation alone would
// project such a shape onto some class, since nothing in the classes' scatter points towards it.
cv::Mat LearnTransform(const std::vector<ClassSamples>& samples, const std::vector<cv::Mat>& strays,
                       const TrainingSettings& settings);

// One model per class with at least one sample (classes without samples get an empty mean).
std::vector<ClassModel> LearnModels(const std::vector<ClassSamples>& samples,
                                    const std::vector<std::string>& codes, const cv::Mat& transform,
                                    const TrainingSettings& settings);

// Writes the template file; false on a write error.
bool WriteTemplate(const std::string& path, const cv::Mat& transform,
                   const std::vector<ClassModel>& models);

}  // namespace lumigrab::trainer
