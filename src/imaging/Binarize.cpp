#include "imaging/Binarize.h"

#include "imaging/PageImage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <mutex>

namespace lumigrab {
namespace {

// The background contrast threshold never exceeds this, so pages with strong content do not
// push gray paper into black.
constexpr int kMaxBackgroundContrast = 30;

// Bilinear reduction to one tenth; pictures under 5 pixels keep at least one.
cv::Mat ShrinkToTenth(const cv::Mat& gray) {
    cv::Mat small;
    if (gray.cols >= 5 && gray.rows >= 5) {
        cv::resize(gray, small, cv::Size(), 0.1, 0.1, cv::INTER_LINEAR);
    } else {
        const cv::Size size(std::max(1, cvRound(gray.cols * 0.1)),
                            std::max(1, cvRound(gray.rows * 0.1)));
        cv::resize(gray, small, size, 0, 0, cv::INTER_LINEAR);
    }
    return small;
}

// Rows per work unit of the final pass: its eight planes stay in the core's cache.
constexpr int kChunkRows = 16;

// Otsu's threshold of an 8-bit histogram, with the arithmetic of OpenCV's THRESH_OTSU.
int OtsuThreshold(const std::array<int64_t, 256>& histogram, size_t total) {
    const double scale = 1.0 / static_cast<double>(total);
    double mu = 0;
    for (int i = 0; i < 256; ++i)
        mu += i * static_cast<double>(histogram[i]);
    mu *= scale;
    double mu1 = 0, q1 = 0, maxSigma = 0;
    int best = 0;
    for (int i = 0; i < 256; ++i) {
        const double p = histogram[i] * scale;
        mu1 *= q1;
        q1 += p;
        const double q2 = 1.0 - q1;
        if (std::min(q1, q2) < FLT_EPSILON || std::max(q1, q2) > 1.0 - FLT_EPSILON)
            continue;
        mu1 = (mu1 + i * p) / q1;
        const double mu2 = (mu - q1 * mu1) / q2;
        const double sigma = q1 * q2 * (mu1 - mu2) * (mu1 - mu2);
        if (sigma > maxSigma) {
            maxSigma = sigma;
            best = i;
        }
    }
    return best;
}

// range := localMax - range (range holds the local minimum on entry, both row stripes in
// parallel), and returns the Otsu threshold of the range, as cv::threshold with THRESH_OTSU
// computes it from the histogram.
int SubtractAndOtsu(const cv::Mat& localMax, cv::Mat& range) {
    std::mutex mutex;
    std::array<int64_t, 256> histogram{};
    cv::parallel_for_(cv::Range(0, range.rows), [&](const cv::Range& rows) {
        const int cols = range.cols;
        // Four interleaved counters per level keep repeated levels from serialising.
        std::array<std::array<uint32_t, 256>, 4> counts{};
        for (int y = rows.start; y < rows.end; ++y) {
            const uchar* __restrict maxima = localMax.ptr<uchar>(y);
            uchar* __restrict values = range.ptr<uchar>(y);
            for (int x = 0; x < cols; ++x)
                values[x] = static_cast<uchar>(maxima[x] - values[x]);
            int x = 0;
            for (; x + 4 <= cols; x += 4) {
                ++counts[0][values[x]];
                ++counts[1][values[x + 1]];
                ++counts[2][values[x + 2]];
                ++counts[3][values[x + 3]];
            }
            for (; x < cols; ++x)
                ++counts[0][values[x]];
        }
        std::lock_guard lock(mutex);
        for (int i = 0; i < 256; ++i) {
            histogram[i] += int64_t{counts[0][i]} + counts[1][i] + counts[2][i] + counts[3][i];
        }
    });
    return OtsuThreshold(histogram, range.total());
}

// The two rules and their combination, on a band of rows.
struct PixelRules {
    const cv::Mat& gray;
    const cv::Mat& background;  // already lowered by the background threshold
    const cv::Mat& localMax;
    const cv::Mat& range;
    int rangeThreshold;
    double ratio;

    void Apply(const cv::Range& rows, cv::Mat out) const {
        const cv::Mat g = gray.rowRange(rows);
        cv::Mat highContrast, highRule, lowRule;
        cv::compare(range.rowRange(rows), rangeThreshold, highContrast, cv::CMP_GT);
        range.rowRange(rows).convertTo(highRule, CV_8U, ratio);
        cv::subtract(localMax.rowRange(rows), highRule, highRule);
        cv::compare(g, highRule, highRule, cv::CMP_GT);
        cv::compare(g, background.rowRange(rows), lowRule, cv::CMP_GT);
        // high where the range is high, low elsewhere: low ^ ((high ^ low) & mask)
        cv::bitwise_xor(highRule, lowRule, highRule);
        cv::bitwise_and(highRule, highContrast, highRule);
        cv::bitwise_xor(highRule, lowRule, out);
    }
};

}  // namespace

cv::Mat Binarize(cv::Mat image, int structureSize, int backgroundWindow, double ratio) {
    if (!IsPageImage(image))
        return {};
    cv::Mat gray;
    if (image.channels() > 1) {
        cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
    } else {
        gray = image;
    }

    // Background rule: the paper level from a median over a wide window, estimated on a tenth.
    const cv::Mat small = ShrinkToTenth(gray);
    cv::Mat smallBackground;
    cv::medianBlur(small, smallBackground, 2 * (backgroundWindow / 20) + 1);
    cv::Mat contrast, unused;
    cv::absdiff(small, smallBackground, contrast);
    const int backgroundThreshold =
        std::min(static_cast<int>(
                     cv::threshold(contrast, unused, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU)),
                 kMaxBackgroundContrast);
    cv::Mat background;
    cv::resize(smallBackground, background, gray.size(), 0, 0, cv::INTER_LINEAR);
    cv::subtract(background, cv::Scalar::all(backgroundThreshold), background);

    // Local range rule for strokes and edges.
    cv::Mat blurred;
    cv::GaussianBlur(gray, blurred, cv::Size(5, 5), 0, 0);
    const cv::Mat square =
        cv::getStructuringElement(cv::MORPH_RECT, cv::Size(structureSize, structureSize));
    cv::Mat localMax, range;
    cv::dilate(blurred, localMax, square, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    cv::erode(blurred, range, square, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    const int rangeThreshold = SubtractAndOtsu(localMax, range);

    // The blurred image is no longer needed: its buffer takes the result.
    cv::Mat result = blurred;
    const PixelRules rules{gray, background, localMax, range, rangeThreshold, ratio};
    cv::parallel_for_(cv::Range(0, (gray.rows + kChunkRows - 1) / kChunkRows),
                      [&](const cv::Range& chunks) {
                          for (int chunk = chunks.start; chunk < chunks.end; ++chunk) {
                              const int y0 = chunk * kChunkRows;
                              const cv::Range rows(y0, std::min(gray.rows, y0 + kChunkRows));
                              rules.Apply(rows, result.rowRange(rows));
                          }
                      });
    return result;
}

}  // namespace lumigrab
