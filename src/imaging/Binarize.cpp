#include "imaging/Binarize.h"

#include "imaging/PageImage.h"

#include <opencv2/core/hal/intrin.hpp>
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

struct RuleLevels {
    uchar backgroundContrast;  // subtracted from the background
    uchar rangeThreshold;      // ranges above it follow the local rule
    float ratio;
};

// The two rules and their combination for one row: where the range is above its threshold,
// gray > localMax - range x ratio (each step saturating, the product rounded to nearest even as
// an 8-bit convertTo rounds it); elsewhere gray > background - contrast (saturating). `out` may
// be `range`.
void ApplyRules(const uchar* gray, const uchar* background, const uchar* localMax,
                const uchar* range, const RuleLevels& levels, int cols, uchar* out) {
    int x = 0;
#if CV_SIMD
    const cv::v_float32 scale = cv::vx_setall_f32(levels.ratio);
    const cv::v_uint8 threshold = cv::vx_setall_u8(levels.rangeThreshold);
    const cv::v_uint8 contrast = cv::vx_setall_u8(levels.backgroundContrast);
    auto scaled = [&](const cv::v_uint32& r) {
        return cv::v_round(cv::v_cvt_f32(cv::v_reinterpret_as_s32(r)) * scale);
    };
    for (; x + cv::v_uint8::nlanes <= cols; x += cv::v_uint8::nlanes) {
        const cv::v_uint8 r = cv::vx_load(range + x);
        cv::v_uint16 r0, r1;
        cv::v_expand(r, r0, r1);
        cv::v_uint32 r00, r01, r10, r11;
        cv::v_expand(r0, r00, r01);
        cv::v_expand(r1, r10, r11);
        const cv::v_uint8 rangeTimesRatio = cv::v_pack(cv::v_pack_u(scaled(r00), scaled(r01)),
                                                       cv::v_pack_u(scaled(r10), scaled(r11)));
        const cv::v_uint8 g = cv::vx_load(gray + x);
        const cv::v_uint8 high = g > (cv::vx_load(localMax + x) - rangeTimesRatio);
        const cv::v_uint8 low = g > (cv::vx_load(background + x) - contrast);
        cv::v_store(out + x, cv::v_select(r > threshold, high, low));
    }
#endif
    for (; x < cols; ++x) {
        const int localThreshold = localMax[x] - cv::saturate_cast<uchar>(range[x] * levels.ratio);
        const int backgroundThreshold = background[x] - levels.backgroundContrast;
        const bool pass = range[x] > levels.rangeThreshold
                              ? gray[x] > std::max(localThreshold, 0)
                              : gray[x] > std::max(backgroundThreshold, 0);
        out[x] = pass ? 255 : 0;
    }
}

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
    // Local range rule for strokes and edges.
    cv::Mat blurred;
    cv::GaussianBlur(gray, blurred, cv::Size(5, 5), 0, 0);
    const cv::Mat square =
        cv::getStructuringElement(cv::MORPH_RECT, cv::Size(structureSize, structureSize));
    cv::Mat localMax, range;
    cv::dilate(blurred, localMax, square, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    cv::erode(blurred, range, square, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    const int rangeThreshold = SubtractAndOtsu(localMax, range);

    // Full-size buffers are few and reused (fresh pages cost more than the arithmetic): the
    // blurred image's buffer takes the enlarged background, and the result is written over the
    // range, pixel by pixel after reading it.
    cv::Mat background = blurred;
    cv::resize(smallBackground, background, gray.size(), 0, 0, cv::INTER_LINEAR);
    const RuleLevels levels{static_cast<uchar>(backgroundThreshold),
                            static_cast<uchar>(rangeThreshold), static_cast<float>(ratio)};
    cv::parallel_for_(cv::Range(0, gray.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            ApplyRules(gray.ptr<uchar>(y), background.ptr<uchar>(y), localMax.ptr<uchar>(y),
                       range.ptr<uchar>(y), levels, gray.cols, range.ptr<uchar>(y));
        }
    });
    return range;
}

}  // namespace lumigrab
