/*
 * Turns per-class feature samples into the template. LearnTransform whitens the regularized
 * within-class scatter and keeps the leading between-class axes, optionally followed by guard axes
 * learnt from shapes that are no character. LearnModels fits one MQDF model per class in that
 * transformed space, with each covariance shrunk towards the pooled one. WriteTemplate stores the
 * transform, then the model of each class that had samples. Each thread sums into its own matrix,
 * and these are merged afterwards in a fixed order.
 */
#include "Model.h"

#include "Parallel.h"

#include "recognition/FileOperator.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace lumigrab::trainer {

namespace {

// Reads m as CV_64F, which every caller in this file passes, and copies it into a row-major
// TplMatrix of doubles.
ocr::TplMatrix ToTpl(const cv::Mat& m) {
    ocr::TplMatrix result(ocr::kTplFloat64, m.rows, m.cols);
    for (int r = 0; r < m.rows; ++r) {
        for (int c = 0; c < m.cols; ++c)
            result.F64()[static_cast<std::size_t>(r) * m.cols + c] = m.at<double>(r, c);
    }
    return result;
}

// Mean scatter, in the whitened space and off the `separating` axes (orthonormal rows), of the
// shapes' departures from their nearest class mean (nearest on the separating axes, where the
// classifier would place them). A genuine character varies by about 1 along every whitened
// axis, so the scatter's eigenvalues say how many times further such shapes stray.
cv::Mat StrayScatter(const cv::Mat& whitenedMeans, const cv::Mat& shapes, const cv::Mat& whitening,
                     const cv::Mat& separating, int threads) {
    const int dims = whitening.cols;
    // Each class mean's coordinates on the separating axes; their squared norms per row give the
    // |m|^2 term of the nearest-mean search.
    const cv::Mat projectedMeans = whitenedMeans * separating.t();  // classes x separating axes
    cv::Mat meanNorms;
    cv::reduce(projectedMeans.mul(projectedMeans), meanNorms, 1, cv::REDUCE_SUM, CV_64F);
    // One accumulator per thread, so blocks are added without locking and merged afterwards in
    // thread order.
    std::vector<cv::Mat> scatters(threads);
    for (cv::Mat& s : scatters)
        s = cv::Mat::zeros(dims, dims, CV_64F);
    constexpr int kBlock = 256;
    const int blocks = (shapes.rows + kBlock - 1) / kBlock;
    Parallel(blocks, threads, [&](int t, int block) {
        const int first = block * kBlock, last = std::min(shapes.rows, first + kBlock);
        cv::Mat x;
        shapes.rowRange(first, last).convertTo(x, CV_64F);
        const cv::Mat z = x * whitening.t();
        // |y - m|^2 - |y|^2 = |m|^2 - 2 y.m on the separating axes
        const cv::Mat closeness =
            cv::repeat(meanNorms.t(), z.rows, 1) - 2.0 * (z * separating.t()) * projectedMeans.t();
        cv::Mat departures(z.rows, dims, CV_64F);
        for (int i = 0; i < z.rows; ++i) {
            cv::Point nearest;
            cv::minMaxLoc(closeness.row(i), nullptr, nullptr, &nearest);
            const cv::Mat d = z.row(i) - whitenedMeans.row(nearest.x);
            // Because the separating rows are orthonormal, this subtracts the departure's
            // component along them, leaving only the stray part.
            cv::Mat(d - (d * separating.t()) * separating).copyTo(departures.row(i));
        }
        cv::Mat product;
        cv::mulTransposed(departures, product, true);
        scatters[t] += product;
    });
    cv::Mat scatter = cv::Mat::zeros(dims, dims, CV_64F);
    for (const cv::Mat& s : scatters)
        scatter += s;
    // Divides by at least 1, so an empty shape matrix yields a zero scatter.
    return scatter / std::max(1, shapes.rows);
}

// The `count` axes off the separating ones along which the shapes stray furthest. Each kind of
// shape weighs the same, so that one kind that strays far (two characters side by side) does
// not take every axis.
cv::Mat GuardAxes(const cv::Mat& whitenedMeans, const std::vector<cv::Mat>& kinds,
                  const cv::Mat& whitening, const cv::Mat& separating, int count, int threads) {
    cv::Mat scatter = cv::Mat::zeros(whitening.cols, whitening.cols, CV_64F);
    for (const cv::Mat& shapes : kinds) {
        if (shapes.empty())
            continue;
        const cv::Mat own = StrayScatter(whitenedMeans, shapes, whitening, separating, threads);
        // Scaling each kind's scatter to a trace of 1 gives every kind the same total weight; the
        // 1e-12 floor avoids dividing by zero for an all-zero scatter.
        scatter += own / std::max(1e-12, cv::trace(own)[0]);
    }
    cv::Mat values, vectors;
    cv::eigen(scatter, values, vectors);
    // cv::eigen returns eigenvalues in descending order, with the eigenvectors as rows, so the
    // first count rows are the directions of greatest stray.
    return vectors.rowRange(0, count).clone();
}

}  // namespace

cv::Mat LearnTransform(const std::vector<ClassSamples>& samples, const std::vector<cv::Mat>& strays,
                       const TrainingSettings& settings) {
    const int dims = samples.front().cols;
    const int classes = static_cast<int>(samples.size());
    std::vector<cv::Mat> means(classes);
    std::vector<cv::Mat> scatters(settings.threads);
    for (cv::Mat& s : scatters)
        s = cv::Mat::zeros(dims, dims, CV_64F);
    // Within-class scatter, each thread summing its own classes.
    Parallel(settings.threads, settings.threads, [&](int, int t) {
        for (int c = t; c < classes; c += settings.threads) {
            // An empty class gets no mean, so it drops out of the centres and counts below.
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
    cv::Mat weighted = centres.clone();
    for (int i = 0; i < centres.rows; ++i)
        weighted.row(i) = (centres.row(i) - overall) * std::sqrt(counts[i]);
    cv::Mat between;
    cv::mulTransposed(weighted, between, true);

    // Average within-class covariance, regularized, whitened; then the leading between-class
    // axes of the whitened space, so each kept axis has a within-class variance of about 1.
    within /= std::max(1.0, std::accumulate(counts.begin(), counts.end(), 0.0));
    const double meanVariance = cv::trace(within)[0] / dims;
    // Adds ldaShrink times the mean diagonal variance to every diagonal element (0.05 × 2.0 =
    // 0.1). This lifts the smallest eigenvalues, so the square roots and divisions below stay
    // finite.
    within += cv::Mat::eye(dims, dims, CV_64F) * (settings.ldaShrink * meanVariance);
    cv::Mat values, vectors;
    cv::eigen(within, values, vectors);
    cv::Mat whitening = vectors.clone();
    // Dividing each eigenvector row by the square root of its eigenvalue makes whitening * within
    // * whitening^T the identity.
    for (int i = 0; i < dims; ++i)
        whitening.row(i) /= std::sqrt(values.at<double>(i));
    const cv::Mat whitenedBetween = whitening * between * whitening.t();
    cv::Mat betweenValues, betweenVectors;
    cv::eigen(whitenedBetween, betweenValues, betweenVectors);
    const int kept = std::min(settings.dims, dims);
    // Allows at most kept - 1 guard axes, so at least one separating axis remains. With dims 128
    // and guardDims 200 there are 127 guards and 1 separating axis; without strays there are no
    // guards.
    const int guards = strays.empty() ? 0 : std::clamp(settings.guardDims, 0, kept - 1);
    const cv::Mat separating = betweenVectors.rowRange(0, kept - guards);
    if (guards == 0)
        return separating * whitening;
    const cv::Mat guarding =
        GuardAxes(centres * whitening.t(), strays, whitening, separating, guards, settings.threads);
    cv::Mat axes;
    cv::vconcat(separating, guarding, axes);
    // Applying the whitening first and then projecting on the whitened axes yields a single K x
    // 512 transform that acts on raw features.
    return axes * whitening;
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
        // COVAR_SCALE divides by the sample count. With COVAR_ROWS the mean comes back as a 1 x K
        // row, hence the transpose to K x 1.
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
    // Takes the unweighted average over the classes with samples; the max avoids dividing by zero
    // when there are none.
    pooled /= std::max(1, used);
    const int k = std::min(settings.eigenvectors, dims - 1);
    Parallel(classes, settings.threads, [&](int, int c) {
        if (covariances[c].empty())
            return;
        cv::Mat own;
        covariances[c].convertTo(own, CV_64F);
        // Frees each class's single-precision copy as soon as it has been widened.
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
        // rest is the sum of the eigenvalues beyond the k leading ones, so delta is their mean,
        // floored so its log stays finite. With K = 128, k = 10, trace 200 and a leading sum of
        // 80, delta = 120 / 118 ≈ 1.017.
        const double delta = std::max(rest / (dims - k), 1e-9);
        ClassModel& model = models[c];
        model.eigenvectors = vectors.rowRange(0, k).clone();
        model.weights.create(1, k, CV_64F);
        for (int j = 0; j < k; ++j)
            model.weights.at<double>(j) = delta / values.at<double>(j) - 1.0;
        model.a = delta;
        // This is the sum of the k leading log eigenvalues plus (K - k) log delta, with delta
        // standing in for every trailing eigenvalue.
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
    // The returns are summed, so any non-zero return fails the whole template while the later
    // writes still run.
    for (const char* text : {"NEW:RLDA_PLUS_MQDF", "-Normalizer", "LN", "-Feature", "GRA",
                             "-Similarity", "L2", "-TRS"})
        failures += file.WriteString(text);
    failures += file.WriteMatrix(ToTpl(transform));
    for (const ClassModel& model : models) {
        if (model.mean.empty())
            continue;
        // Each class is written as "+" and its code, then its mean, eigenvectors, weights, a and b
        // in that order, with a and b as 1 x 1 matrices.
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
