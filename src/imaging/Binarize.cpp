#include "imaging/Binarize.h"

#include "imaging/KeptPlane.h"
#include "imaging/PageImage.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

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

// The square window of the local extremes around a pixel: `before` pixels above and to the
// left, `after` below and to the right (a k x k square anchored at its centre, as the
// morphology functions anchor it).
struct Window {
    int before, after;
    int Size() const { return before + after + 1; }
};

struct Maximum {
    static constexpr uchar kNeutral = 0;
    uchar operator()(uchar a, uchar b) const { return std::max(a, b); }
};
struct Minimum {
    static constexpr uchar kNeutral = 255;
    uchar operator()(uchar a, uchar b) const { return std::min(a, b); }
};

// Extremes over the horizontal window of every pixel of a row; beyond the row's ends nothing
// counts (the constant border of the morphology functions). `scratch` holds the row padded with
// the neutral value; windows of doubling length are built in it in place, then two overlapping
// windows of the largest power of two that fits cover the whole window: a few passes per row
// whatever the window size.
template <typename Pick>
void RowExtremes(const uchar* __restrict row, int cols, Window window, uchar* __restrict scratch,
                 uchar* __restrict out) {
    const Pick pick;
    const int total = cols + window.Size() - 1;
    std::memset(scratch, Pick::kNeutral, window.before);
    std::memcpy(scratch + window.before, row, cols);
    std::memset(scratch + window.before + cols, Pick::kNeutral, window.after);
    int span = 1;
    for (; 2 * span <= window.Size(); span *= 2) {
        for (int x = 0; x + span < total; ++x)
            scratch[x] = pick(scratch[x], scratch[x + span]);
    }
    const int rest = window.Size() - span;
    for (int x = 0; x < cols; ++x)
        out[x] = pick(scratch[x], scratch[x + rest]);
}

template <typename Pick>
void PickRows(const uchar* __restrict a, const uchar* __restrict b, int cols,
              uchar* __restrict out) {
    const Pick pick;
    for (int x = 0; x < cols; ++x)
        out[x] = pick(a[x], b[x]);
}

// Per-thread working rows of the local-range pass, kept between calls (about 1.7 MB for a
// 4160-pixel-wide page) so the stripes run in memory that is already mapped and cached.
struct StripeScratch {
    std::vector<uchar> blurred, prefixMax, prefixMin, suffixMax, suffixMin;
    std::vector<uchar> columnMax, columnMin, localMax, localMin, padded, neutralMax, neutralMin;

    void Reserve(int rows, int cols, Window window) {
        const size_t plane = static_cast<size_t>(rows) * cols;
        for (std::vector<uchar>* buffer :
             {&blurred, &prefixMax, &prefixMin, &suffixMax, &suffixMin}) {
            buffer->resize(plane);
        }
        for (std::vector<uchar>* buffer : {&columnMax, &columnMin, &localMax, &localMin})
            buffer->resize(cols);
        padded.resize(static_cast<size_t>(cols) + window.Size());
        neutralMax.assign(cols, Maximum::kNeutral);
        neutralMin.assign(cols, Minimum::kNeutral);
    }
};

// Column extremes over the vertical windows of a stripe (van Herk / Gil-Werman): the stripe's
// rows with the window reach above and below are cut into blocks of the window height; per
// block a running extreme from the top (prefix) and from the bottom (suffix). The window of
// output row s then spans the suffix of row s and the prefix of row s + height - 1, so two
// passes and one pick per row whatever the window height. Rows outside the image are neutral.
template <typename Pick>
void BlockRuns(const std::vector<const uchar*>& rows, int cols, int block, uchar* prefix,
               uchar* suffix) {
    const int count = static_cast<int>(rows.size());
    for (int start = 0; start < count; start += block) {
        const int end = std::min(count, start + block);
        std::memcpy(prefix + static_cast<size_t>(start) * cols, rows[start], cols);
        for (int v = start + 1; v < end; ++v) {
            PickRows<Pick>(prefix + static_cast<size_t>(v - 1) * cols, rows[v], cols,
                           prefix + static_cast<size_t>(v) * cols);
        }
        std::memcpy(suffix + static_cast<size_t>(end - 1) * cols, rows[end - 1], cols);
        for (int v = end - 2; v >= start; --v) {
            PickRows<Pick>(suffix + static_cast<size_t>(v + 1) * cols, rows[v], cols,
                           suffix + static_cast<size_t>(v) * cols);
        }
    }
}

// Four interleaved counters per level keep repeated levels from serialising.
using LevelCounts = std::array<std::array<uint32_t, 256>, 4>;

// range := localMax - localMin for one row, counted into `counts`.
void RangeRow(const uchar* __restrict localMax, const uchar* __restrict localMin, int cols,
              uchar* __restrict range, LevelCounts& counts) {
    for (int x = 0; x < cols; ++x)
        range[x] = static_cast<uchar>(localMax[x] - localMin[x]);
    int x = 0;
    for (; x + 4 <= cols; x += 4) {
        ++counts[0][range[x]];
        ++counts[1][range[x + 1]];
        ++counts[2][range[x + 2]];
        ++counts[3][range[x + 3]];
    }
    for (; x < cols; ++x)
        ++counts[0][range[x]];
}

struct RuleLevels {
    uchar backgroundContrast;  // subtracted from the background
    float ratio;
};

// Which rule lets a pixel through, packed into one byte per pixel until the range threshold
// is known: the high nibble for the local rule, the low nibble for the background rule.
constexpr uchar kHighRulePass = 0xF0;
constexpr uchar kLowRulePass = 0x0F;

// Both rules for one row: the local rule, gray > localMax - range x ratio (each step saturating,
// the product rounded to nearest even as an 8-bit convertTo rounds it), and the background
// rule, gray > background - contrast (saturating). `flags` may be `background`.
void RuleFlags(const uchar* gray, const uchar* background, const uchar* localMax,
               const uchar* range, const RuleLevels& levels, int cols, uchar* flags) {
    int x = 0;
#if CV_SIMD
    const cv::v_float32 scale = cv::vx_setall_f32(levels.ratio);
    const cv::v_uint8 contrast = cv::vx_setall_u8(levels.backgroundContrast);
    const cv::v_uint8 highBits = cv::vx_setall_u8(kHighRulePass);
    const cv::v_uint8 lowBits = cv::vx_setall_u8(kLowRulePass);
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
        // Saturating to 16 bits, then to 8 bits unsigned, saturates to 8 bits unsigned; both
        // packs are single instructions on every SIMD level.
        const cv::v_uint8 rangeTimesRatio = cv::v_pack_u(cv::v_pack(scaled(r00), scaled(r01)),
                                                         cv::v_pack(scaled(r10), scaled(r11)));
        const cv::v_uint8 g = cv::vx_load(gray + x);
        const cv::v_uint8 high = g > (cv::vx_load(localMax + x) - rangeTimesRatio);
        const cv::v_uint8 low = g > (cv::vx_load(background + x) - contrast);
        cv::v_store(flags + x, (high & highBits) | (low & lowBits));
    }
#endif
    for (; x < cols; ++x) {
        const int localThreshold = localMax[x] - cv::saturate_cast<uchar>(range[x] * levels.ratio);
        const int backgroundThreshold = background[x] - levels.backgroundContrast;
        const bool high = gray[x] > std::max(localThreshold, 0);
        const bool low = gray[x] > std::max(backgroundThreshold, 0);
        flags[x] = static_cast<uchar>((high ? kHighRulePass : 0) | (low ? kLowRulePass : 0));
    }
}

// The result of one row: the local rule's outcome where the range is above its threshold, the
// background rule's elsewhere. `out` may be `range`.
void CombineRow(const uchar* range, const uchar* flags, uchar rangeThreshold, int cols,
                uchar* out) {
    int x = 0;
#if CV_SIMD
    const cv::v_uint8 threshold = cv::vx_setall_u8(rangeThreshold);
    const cv::v_uint8 lowBits = cv::vx_setall_u8(kLowRulePass);
    const cv::v_uint8 zero = cv::vx_setzero_u8();
    for (; x + cv::v_uint8::nlanes <= cols; x += cv::v_uint8::nlanes) {
        // All ones where the local rule applies: flipping the low nibble keeps the high one.
        const cv::v_uint8 local = cv::vx_load(range + x) > threshold;
        const cv::v_uint8 chosen = cv::vx_load(flags + x) & (local ^ lowBits);
        cv::v_store(out + x, chosen != zero);
    }
#endif
    for (; x < cols; ++x) {
        const uchar rule = range[x] > rangeThreshold ? kHighRulePass : kLowRulePass;
        out[x] = (flags[x] & rule) != 0 ? 255 : 0;
    }
}

// The local range pass over row stripes in parallel, each stripe in cache from the blur to the
// rules: blurred gray, its local maximum and minimum over the window (the rectangle dilation and
// erosion with a constant border), range := maximum - minimum into `range`, the range histogram,
// and the flags of both rules written over `backgroundThenFlags` row by row after reading it.
// Returns the Otsu threshold of the range, as cv::threshold with THRESH_OTSU computes it.
int LocalRangePass(const cv::Mat& gray, Window window, const RuleLevels& levels,
                   cv::Mat& backgroundThenFlags, cv::Mat& range) {
    constexpr int kStripeRows = 64;
    constexpr int kBlurReach = 2;  // of the 5 x 5 Gaussian
    const int rows = gray.rows, cols = gray.cols;
    const int stripes = (rows + kStripeRows - 1) / kStripeRows;
    std::mutex mutex;
    std::array<int64_t, 256> histogram{};
    cv::parallel_for_(cv::Range(0, stripes), [&](const cv::Range& part) {
        thread_local StripeScratch scratch;
        scratch.Reserve(kStripeRows + window.Size() - 1 + 2 * kBlurReach, cols, window);
        LevelCounts counts{};
        std::vector<const uchar*> maxRows, minRows;
        for (int stripe = part.start; stripe < part.end; ++stripe) {
            const int top = stripe * kStripeRows, bottom = std::min(rows, top + kStripeRows);
            // Rows of the stripe and its window reach; inside the image they are blurred here,
            // from the gray rows they need. The blur sees those rows as an image of their own
            // (a view, not a submatrix: OpenCV blurs submatrices differently) and only the rows
            // with all their context are kept, so they equal the blur of the whole image.
            const int first = top - window.before, last = bottom + window.after;
            const int blurTop = std::max(first, 0), blurBottom = std::min(last, rows);
            const int contextTop = std::max(blurTop - kBlurReach, 0);
            const int contextBottom = std::min(blurBottom + kBlurReach, rows);
            const cv::Mat context(contextBottom - contextTop, cols, CV_8UC1,
                                  const_cast<uchar*>(gray.ptr<uchar>(contextTop)), gray.step);
            cv::Mat blurred(context.size(), CV_8UC1, scratch.blurred.data());
            cv::GaussianBlur(context, blurred, cv::Size(2 * kBlurReach + 1, 2 * kBlurReach + 1), 0,
                             0);
            blurred = blurred.rowRange(blurTop - contextTop, blurBottom - contextTop);
            maxRows.clear();
            minRows.clear();
            for (int y = first; y < last; ++y) {
                const bool inside = y >= blurTop && y < blurBottom;
                maxRows.push_back(inside ? blurred.ptr<uchar>(y - blurTop)
                                         : scratch.neutralMax.data());
                minRows.push_back(inside ? blurred.ptr<uchar>(y - blurTop)
                                         : scratch.neutralMin.data());
            }
            BlockRuns<Maximum>(maxRows, cols, window.Size(), scratch.prefixMax.data(),
                               scratch.suffixMax.data());
            BlockRuns<Minimum>(minRows, cols, window.Size(), scratch.prefixMin.data(),
                               scratch.suffixMin.data());
            for (int y = top; y < bottom; ++y) {
                const size_t upper = static_cast<size_t>(y - top) * cols;
                const size_t lower = static_cast<size_t>(y - top + window.Size() - 1) * cols;
                PickRows<Maximum>(scratch.suffixMax.data() + upper,
                                  scratch.prefixMax.data() + lower, cols, scratch.columnMax.data());
                PickRows<Minimum>(scratch.suffixMin.data() + upper,
                                  scratch.prefixMin.data() + lower, cols, scratch.columnMin.data());
                uchar* localMax = scratch.localMax.data();
                uchar* localMin = scratch.localMin.data();
                RowExtremes<Maximum>(scratch.columnMax.data(), cols, window, scratch.padded.data(),
                                     localMax);
                RowExtremes<Minimum>(scratch.columnMin.data(), cols, window, scratch.padded.data(),
                                     localMin);
                uchar* values = range.ptr<uchar>(y);
                RangeRow(localMax, localMin, cols, values, counts);
                uchar* flags = backgroundThenFlags.ptr<uchar>(y);
                RuleFlags(gray.ptr<uchar>(y), flags, localMax, values, levels, cols, flags);
            }
        }
        std::lock_guard lock(mutex);
        for (int i = 0; i < 256; ++i) {
            histogram[i] += int64_t{counts[0][i]} + counts[1][i] + counts[2][i] + counts[3][i];
        }
    });
    return OtsuThreshold(histogram, range.total());
}

// cv::medianBlur (replicated border) in row bands on all cores: each band is filtered as an
// image of its own together with the rows its windows reach, replicated beyond the image's top
// and bottom as medianBlur does, and only rows whose windows lie inside it are kept.
cv::Mat MedianInBands(const cv::Mat& image, int aperture) {
    const int reach = aperture / 2;
    cv::Mat padded;
    cv::copyMakeBorder(image, padded, reach, reach, 0, 0, cv::BORDER_REPLICATE);
    cv::Mat median(image.size(), CV_8UC1);
    const int bands = std::clamp(image.rows / aperture, 1, std::max(1, cv::getNumThreads()));
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& part) {
        for (int band = part.start; band < part.end; ++band) {
            const int top = image.rows * band / bands, bottom = image.rows * (band + 1) / bands;
            const cv::Mat rows = padded.rowRange(top, bottom + 2 * reach).clone();
            cv::Mat filtered;
            cv::medianBlur(rows, filtered, aperture);
            filtered.rowRange(reach, reach + bottom - top).copyTo(median.rowRange(top, bottom));
        }
    });
    return median;
}

}  // namespace

cv::Mat Binarize(cv::Mat image, int structureSize, int backgroundWindow, double ratio) {
    if (!IsPageImage(image))
        return {};
    thread_local KeptPlane keptGray, keptBackgroundThenFlags;
    cv::Mat gray;
    if (image.channels() > 1) {
        gray = keptGray.Of(image.size());
        cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
    } else {
        gray = image;
    }

    // Background rule: the paper level from a median over a wide window, estimated on a tenth.
    const cv::Mat small = ShrinkToTenth(gray);
    // A window below 20 pixels (or a negative one) leaves the reduced page unfiltered.
    const cv::Mat smallBackground =
        MedianInBands(small, 2 * std::max(backgroundWindow / 20, 0) + 1);
    cv::Mat contrast, unused;
    cv::absdiff(small, smallBackground, contrast);
    const int backgroundThreshold =
        std::min(static_cast<int>(
                     cv::threshold(contrast, unused, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU)),
                 kMaxBackgroundContrast);
    cv::Mat backgroundThenFlags = keptBackgroundThenFlags.Of(gray.size());
    cv::resize(smallBackground, backgroundThenFlags, gray.size(), 0, 0, cv::INTER_LINEAR);

    // Local range rule for strokes and edges. A square below one pixel counts as one; one
    // reaching past every edge from every pixel is cut to that size, which changes nothing but
    // the working memory.
    const int side = std::clamp(structureSize, 1, 2 * std::max(gray.rows, gray.cols) + 1);
    const Window window{side / 2, side - 1 - side / 2};
    const RuleLevels levels{static_cast<uchar>(backgroundThreshold), static_cast<float>(ratio)};
    cv::Mat result(gray.size(), CV_8UC1);
    const int rangeThreshold = LocalRangePass(gray, window, levels, backgroundThenFlags, result);
    cv::parallel_for_(cv::Range(0, gray.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            CombineRow(result.ptr<uchar>(y), backgroundThenFlags.ptr<uchar>(y),
                       static_cast<uchar>(rangeThreshold), gray.cols, result.ptr<uchar>(y));
        }
    });
    return result;
}

}  // namespace lumigrab
