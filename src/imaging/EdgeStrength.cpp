#include "imaging/EdgeStrength.h"

#include "imaging/Median.h"
#include "imaging/ResizeByFactors.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumigrab {
namespace {

// Row stripes per channel: enough pieces to keep both cores busy with three channels.
constexpr int kStripesPerChannel = 4;

struct Stripe {
    int channel;
    int top;
    int bottom;  // exclusive
};

std::vector<Stripe> MakeStripes(int channels, int rows) {
    std::vector<Stripe> stripes;
    const int count = std::min(kStripesPerChannel, rows);
    for (int c = 0; c < channels; ++c) {
        for (int k = 0; k < count; ++k) {
            stripes.push_back({c, rows * k / count, rows * (k + 1) / count});
        }
    }
    return stripes;
}

// |gx| + |gy| of the rows, into out.
void AddMagnitudes(const cv::Mat& gx, const cv::Mat& gy, cv::Mat& out) {
    for (int y = 0; y < gx.rows; ++y) {
        const float* a = gx.ptr<float>(y);
        const float* b = gy.ptr<float>(y);
        float* target = out.ptr<float>(y);
        for (int x = 0; x < gx.cols; ++x)
            target[x] = std::abs(a[x]) + std::abs(b[x]);
    }
}

// Sobel on a row range of the whole median image reads the real neighbouring rows (the
// border rule applies only at the true image edges), so stripes match a whole-image pass.
// The direction (degrees) too when direction is not empty.
void MagnitudeStripe(const cv::Mat& median, int aperture, const Stripe& stripe, cv::Mat& out,
                     cv::Mat& direction) {
    cv::Mat gx, gy;
    const cv::Mat rows = median.rowRange(stripe.top, stripe.bottom);
    cv::Sobel(rows, gx, CV_32F, 1, 0, aperture);
    cv::Sobel(rows, gy, CV_32F, 0, 1, aperture);
    cv::Mat target = out.rowRange(stripe.top, stripe.bottom);
    AddMagnitudes(gx, gy, target);
    if (!direction.empty()) {
        cv::Mat angles = direction.rowRange(stripe.top, stripe.bottom);
        cv::phase(gx, gy, angles, true);
    }
}

// Per channel: median, then the magnitude (and with directions, for a one-channel image,
// the direction) of the gradient, channels and row stripes on all cores.
void StripedGradients(const cv::Mat& image, int medianAperture, int gradientAperture,
                      std::vector<cv::Mat>& magnitudes, cv::Mat* direction) {
    std::vector<cv::Mat> channels;
    cv::split(image, channels);
    const std::vector<Stripe> stripes = MakeStripes(image.channels(), image.rows);

    std::vector<cv::Mat> padded(channels.size());
    std::vector<cv::Mat> medians(channels.size());
    magnitudes.resize(channels.size());
    for (size_t c = 0; c < channels.size(); ++c) {
        padded[c] = PadForMedian(channels[c], medianAperture);
        medians[c].create(image.size(), CV_8U);
        magnitudes[c].create(image.size(), CV_32F);
    }
    cv::Mat noDirection;
    cv::Mat& angles = direction ? *direction : noDirection;
    if (direction)
        angles.create(image.size(), CV_32F);
    const auto each_stripe = [&](auto&& work) {
        cv::parallel_for_(cv::Range(0, static_cast<int>(stripes.size())),
                          [&](const cv::Range& range) {
                              for (int i = range.start; i < range.end; ++i)
                                  work(stripes[i]);
                          });
    };
    each_stripe([&](const Stripe& s) {
        MedianRows(padded[s.channel], medianAperture, s.top, s.bottom, medians[s.channel]);
    });
    each_stripe([&](const Stripe& s) {
        MagnitudeStripe(medians[s.channel], gradientAperture, s, magnitudes[s.channel], angles);
    });
}

}  // namespace

cv::Mat ReduceForDetection(const cv::Mat& image, double scale) {
    return ResizeByFactors(image, scale, scale);
}

bool ValidApertures(int medianAperture, int gradientAperture) {
    const bool median = medianAperture >= 1 && medianAperture % 2 == 1 && medianAperture < 256;
    const bool gradient = gradientAperture == 1 || gradientAperture == 3 || gradientAperture == 5 ||
                          gradientAperture == 7;
    return median && gradient;
}

cv::Mat EdgeStrength(const cv::Mat& image, int medianAperture, int gradientAperture) {
    std::vector<cv::Mat> magnitudes;
    StripedGradients(image, medianAperture, gradientAperture, magnitudes, nullptr);
    // Summed in channel order, whatever order the stripes ran in.
    cv::Mat strength = magnitudes[0];
    for (size_t c = 1; c < magnitudes.size(); ++c)
        strength += magnitudes[c];
    return strength;
}

void MedianGradientField(const cv::Mat& gray, int medianAperture, int gradientAperture,
                         cv::Mat& magnitude, cv::Mat& direction) {
    std::vector<cv::Mat> magnitudes;
    StripedGradients(gray, medianAperture, gradientAperture, magnitudes, &direction);
    magnitude = magnitudes[0];
}

cv::Mat ThresholdEdges(const cv::Mat& strength, double factor) {
    cv::Scalar mean, deviation;
    cv::meanStdDev(strength, mean, deviation);
    const double threshold = mean[0] + factor * std::sqrt(deviation[0]);
    cv::Mat binary, edges;
    cv::threshold(strength, binary, threshold, 255, cv::THRESH_BINARY);
    binary.convertTo(edges, CV_8U);
    return edges;
}

}  // namespace lumigrab
