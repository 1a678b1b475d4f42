#include "Model.h"

#include "Parallel.h"

#include "recognition/FileOperator.h"

#include <cmath>
#include <numeric>

namespace lumigrab::trainer {

namespace {

ocr::TplMatrix ToTpl(const cv::Mat& m) {
    ocr::TplMatrix result(ocr::kTplFloat64, m.rows, m.cols);
    for (int r = 0; r < m.rows; ++r) {
        for (int c = 0; c < m.cols; ++c)
            result.F64()[static_cast<std::size_t>(r) * m.cols + c] = m.at<double>(r, c);
    }
    return result;
}

}  // namespace

cv::Mat LearnTransform(const std::vector<ClassSamples>& samples, const TrainingSettings& settings) {
    const int dims = samples.front().cols;
    const int classes = static_cast<int>(samples.size());
    std::vector<cv::Mat> means(classes);
    std::vector<cv::Mat> scatters(settings.threads);
    for (cv::Mat& s : scatters)
        s = cv::Mat::zeros(dims, dims, CV_64F);
    // Within-class scatter, each thread summing its own classes.
    Parallel(settings.threads, settings.threads, [&](int, int t) {
        for (int c = t; c < classes; c += settings.threads) {
            if (samples[c].empty())
                continue;
            cv::Mat x;
            samples[c].convertTo(x, CV_64F);
            cv::reduce(x, means[c], 0, cv::REDUCE_AVG, CV_64F);
            x -= cv::repeat(means[c], x.rows, 1);
            cv::Mat product;
            cv::mulTransposed(x, product, true);
            scatters[t] += product;
        }
    });
    cv::Mat within = cv::Mat::zeros(dims, dims, CV_64F);
    for (const cv::Mat& s : scatters)
        within += s;
    cv::Mat centres;
    std::vector<double> counts;
    for (int c = 0; c < classes; ++c) {
        if (!means[c].empty()) {
            centres.push_back(means[c]);
            counts.push_back(samples[c].rows);
        }
    }
    cv::Mat overall;
    cv::reduce(centres, overall, 0, cv::REDUCE_AVG, CV_64F);
    for (int i = 0; i < centres.rows; ++i)
        centres.row(i) = (centres.row(i) - overall) * std::sqrt(counts[i]);
    cv::Mat between;
    cv::mulTransposed(centres, between, true);

    // Average within-class covariance, regularized, whitened; then the leading between-class
    // axes of the whitened space, so each kept axis has a within-class variance of about 1.
    within /= std::max(1.0, std::accumulate(counts.begin(), counts.end(), 0.0));
    const double meanVariance = cv::trace(within)[0] / dims;
    within += cv::Mat::eye(dims, dims, CV_64F) * (settings.ldaShrink * meanVariance);
    cv::Mat values, vectors;
    cv::eigen(within, values, vectors);
    cv::Mat whitening = vectors.clone();
    for (int i = 0; i < dims; ++i)
        whitening.row(i) /= std::sqrt(values.at<double>(i));
    const cv::Mat whitenedBetween = whitening * between * whitening.t();
    cv::Mat betweenValues, betweenVectors;
    cv::eigen(whitenedBetween, betweenValues, betweenVectors);
    const int kept = std::min(settings.dims, dims);
    return betweenVectors.rowRange(0, kept) * whitening;
}

std::vector<ClassModel> LearnModels(const std::vector<ClassSamples>& samples,
                                    const std::vector<std::string>& codes, const cv::Mat& transform,
                                    const TrainingSettings& settings) {
    const int classes = static_cast<int>(samples.size());
    const int dims = transform.rows;
    std::vector<ClassModel> models(classes);
    std::vector<cv::Mat> covariances(classes);
    Parallel(classes, settings.threads, [&](int, int c) {
        models[c].gbk = codes[c];
        if (samples[c].empty())
            return;
        cv::Mat x;
        samples[c].convertTo(x, CV_64F);
        const cv::Mat y = x * transform.t();  // n x K
        cv::Mat mean, covariance;
        cv::calcCovarMatrix(y, covariance, mean,
                            cv::COVAR_NORMAL | cv::COVAR_ROWS | cv::COVAR_SCALE, CV_64F);
        models[c].mean = mean.t();
        // Kept in single precision until the eigen decomposition: thousands of K x K
        // matrices are the trainer's largest memory.
        covariance.convertTo(covariances[c], CV_32F);
    });
    // The pooled covariance steadies classes with few samples.
    cv::Mat pooled = cv::Mat::zeros(dims, dims, CV_64F);
    int used = 0;
    for (int c = 0; c < classes; ++c) {
        if (!covariances[c].empty()) {
            cv::Mat covariance;
            covariances[c].convertTo(covariance, CV_64F);
            pooled += covariance;
            ++used;
        }
    }
    pooled /= std::max(1, used);
    const int k = std::min(settings.eigenvectors, dims - 1);
    Parallel(classes, settings.threads, [&](int, int c) {
        if (covariances[c].empty())
            return;
        cv::Mat own;
        covariances[c].convertTo(own, CV_64F);
        covariances[c].release();
        const cv::Mat covariance =
            own * (1.0 - settings.classShrink) + pooled * settings.classShrink;
        cv::Mat values, vectors;
        cv::eigen(covariance, values, vectors);
        double rest = cv::trace(covariance)[0];
        double logSum = 0;
        for (int j = 0; j < k; ++j) {
            rest -= values.at<double>(j);
            logSum += std::log(values.at<double>(j));
        }
        const double delta = std::max(rest / (dims - k), 1e-9);
        ClassModel& model = models[c];
        model.eigenvectors = vectors.rowRange(0, k).clone();
        model.weights.create(1, k, CV_64F);
        for (int j = 0; j < k; ++j)
            model.weights.at<double>(j) = delta / values.at<double>(j) - 1.0;
        model.a = delta;
        model.b = logSum + (dims - k) * std::log(delta);
    });
    return models;
}

bool WriteTemplate(const std::string& path, const cv::Mat& transform,
                   const std::vector<ClassModel>& models) {
    ocr::CCmmFileOperatorImp file;
    if (file.Open(path, true) != 0)
        return false;
    int failures = 0;
    for (const char* text : {"NEW:RLDA_PLUS_MQDF", "-Normalizer", "LN", "-Feature", "GRA",
                             "-Similarity", "L2", "-TRS"})
        failures += file.WriteString(text);
    failures += file.WriteMatrix(ToTpl(transform));
    for (const ClassModel& model : models) {
        if (model.mean.empty())
            continue;
        failures += file.WriteString("+" + model.gbk);
        failures += file.WriteMatrix(ToTpl(model.mean));
        failures += file.WriteMatrix(ToTpl(model.eigenvectors));
        failures += file.WriteMatrix(ToTpl(model.weights));
        failures += file.WriteMatrix(ToTpl(cv::Mat(1, 1, CV_64F, cv::Scalar(model.a))));
        failures += file.WriteMatrix(ToTpl(cv::Mat(1, 1, CV_64F, cv::Scalar(model.b))));
    }
    file.Close();
    return failures == 0;
}

}  // namespace lumigrab::trainer
