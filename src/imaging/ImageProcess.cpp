#include "imaging/ImageProcess.h"

#include "imaging/KeptPlane.h"
#include "imaging/PageImage.h"
#include "imaging/ShadowGrid.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace lumigrab {
namespace {

constexpr int kGainNumerator = 255 + 10;
constexpr int kBorderWhiteLevel = 255 - 40;
constexpr int kNeutralLevel = 255 - 20;
constexpr double kMinimumPaperMean = 120;
constexpr int kCoarseOffset = 25;
constexpr int kCoarseFloor = 40;
constexpr int kMaskErosion = 7;
constexpr double kCellDeviations = 2.5;
constexpr int kMinimumDivisor = 60;
constexpr double kBorderBand = 0.05;
constexpr int kUncolouredSaturation = 51;

// The HSV value (the largest of the three channels) of a BGR page into `value`, row stripes
// in parallel.
void Brightness(const cv::Mat& bgr, cv::Mat& value) {
    cv::parallel_for_(cv::Range(0, bgr.rows), [&](const cv::Range& rows) {
        const int cols = bgr.cols;
        for (int y = rows.start; y < rows.end; ++y) {
            const uchar* in = bgr.ptr<uchar>(y);
            uchar* out = value.ptr<uchar>(y);
            int x = 0;
#if CV_SIMD
            for (; x + cv::v_uint8::nlanes <= cols; x += cv::v_uint8::nlanes) {
                cv::v_uint8 b, g, r;
                cv::v_load_deinterleave(in + 3 * x, b, g, r);
                cv::v_store(out + x, cv::v_max(b, cv::v_max(g, r)));
            }
#endif
            for (; x < cols; ++x)
                out[x] = std::max({in[3 * x], in[3 * x + 1], in[3 * x + 2]});
        }
    });
}

// The coarse background of a page into `coarse`: its brightness reduced, blurred, lowered and
// floored, then enlarged again.
void CoarseBackground(const cv::Mat& brightness, cv::Mat& coarse) {
    cv::Mat small = ShrinkToTenth(brightness);
    const int side = 1 + 2 * static_cast<int>(0.005 * std::max(brightness.rows, brightness.cols));
    cv::blur(small, small, cv::Size(side, side));
    cv::subtract(small, cv::Scalar::all(kCoarseOffset), small);
    cv::max(small, cv::Scalar::all(kCoarseFloor), small);
    cv::resize(small, coarse, brightness.size(), 0, 0, cv::INTER_LINEAR);
}

// The paper mask of some rows: pixels brighter than the coarse background (so ink and objects
// fall out), eroded so their anti-aliased rims fall out too. The rows the erosion reaches
// beyond either end are compared as well, so the rows get what a whole page's erosion gives
// them. The result lives in this thread's buffer until its next call.
cv::Mat PaperRows(const cv::Mat& brightness, const cv::Mat& coarse, const cv::Range& rows) {
    thread_local cv::Mat compared, eroded;
    static const cv::Mat kernel =
        cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kMaskErosion, kMaskErosion));
    const int reach = kMaskErosion / 2;
    const cv::Range wide(std::max(0, rows.start - reach),
                         std::min(brightness.rows, rows.end + reach));
    cv::compare(brightness.rowRange(wide), coarse.rowRange(wide), compared, cv::CMP_GT);
    cv::erode(compared, eroded, kernel);
    return eroded.rowRange(rows.start - wide.start, rows.end - wide.start);
}

// Mean and standard deviation of the paper's brightness with the arithmetic of cv::meanStdDev
// (exact integer sums, then scaled by the reciprocal count).
std::pair<double, double> PaperMeanDeviation(const PaperSums& sums) {
    const double scale = sums.count != 0 ? 1.0 / static_cast<double>(sums.count) : 0.0;
    const double mean = static_cast<double>(sums.sum) * scale;
    const double variance = static_cast<double>(sums.squares) * scale - mean * mean;
    return {mean, std::sqrt(std::max(variance, 0.0))};
}

// W x 265 / max(background, 60), capped at 255, for every background and value.
struct GainTable {
    std::array<std::array<uchar, 256>, 256> entries{};
    GainTable() {
        for (int background = 0; background < 256; ++background) {
            const int divisor = std::max(background, kMinimumDivisor);
            for (int value = 0; value < 256; ++value) {
                entries[background][value] =
                    static_cast<uchar>(std::min(255, value * kGainNumerator / divisor));
            }
        }
    }
};

// Where the page's border band lies: the inner rectangle leaves 5 % on every side.
struct BorderBand {
    int left, top, right, bottom;
    explicit BorderBand(const cv::Size& size)
        : left(static_cast<int>(kBorderBand * size.width)),
          top(static_cast<int>(kBorderBand * size.height)),
          right(size.width - left),
          bottom(size.height - top) {}
    bool RowInBand(int y) const { return y < top || y >= bottom; }
    bool InBand(bool rowInBand, int x) const { return rowInBand || x < left || x >= right; }
};

// Flattened brightness of one pixel with the border rule applied.
inline int FlattenedValue(const GainTable& gain, int value, int background, bool uncoloured,
                          bool inBand) {
    const int flattened = gain.entries[background][value];
    return uncoloured && inBand && flattened >= kBorderWhiteLevel ? 255 : flattened;
}

#if CV_SIMD
// value x 265 / max(background, 60), capped at 255, for a vector of pixels. The float quotient
// of these integers never rounds across a whole number (a non-whole quotient lies at least
// 1/255 from one, far more than the rounding error below 1127), so truncating it gives the
// integer division of the table.
inline cv::v_float32 GainQuotient(const cv::v_uint32& value, const cv::v_uint32& divisor) {
    const cv::v_float32 numerator =
        cv::v_cvt_f32(cv::v_reinterpret_as_s32(value)) * cv::vx_setall_f32(kGainNumerator);
    return numerator / cv::v_cvt_f32(cv::v_reinterpret_as_s32(divisor));
}

inline cv::v_uint8 FlattenedVector(const cv::v_uint8& value, const cv::v_uint8& background) {
    const cv::v_uint8 divisor = cv::v_max(background, cv::vx_setall_u8(kMinimumDivisor));
    cv::v_uint16 valueLow, valueHigh, divisorLow, divisorHigh;
    cv::v_expand(value, valueLow, valueHigh);
    cv::v_expand(divisor, divisorLow, divisorHigh);
    std::array<cv::v_int16, 2> halves;
    const std::array<cv::v_uint16, 2> values = {valueLow, valueHigh};
    const std::array<cv::v_uint16, 2> divisors = {divisorLow, divisorHigh};
    for (int h = 0; h < 2; ++h) {
        cv::v_uint32 v0, v1, d0, d1;
        cv::v_expand(values[h], v0, v1);
        cv::v_expand(divisors[h], d0, d1);
        halves[h] =
            cv::v_pack(cv::v_trunc(GainQuotient(v0, d0)), cv::v_trunc(GainQuotient(v1, d1)));
    }
    return cv::v_pack_u(halves[0], halves[1]);  // saturates at 255
}
#endif

// Flattens the pixels [begin, end) of one row, all inside or all outside the border band.
// Gray pixels count as uncoloured; colour rows are HSV and flattened in place.
struct FlattenRun {
    const GainTable& gain;
    const uchar* back;
    bool inBand;

    void Gray(const uchar* values, uchar* result, int begin, int end) const {
        int x = begin;
#if CV_SIMD
        const cv::v_uint8 borderWhite = cv::vx_setall_u8(kBorderWhiteLevel);
        const cv::v_uint8 bandMask = cv::vx_setall_u8(inBand ? 255 : 0);
        for (; x + cv::v_uint8::nlanes <= end; x += cv::v_uint8::nlanes) {
            const cv::v_uint8 flattened =
                FlattenedVector(cv::vx_load(values + x), cv::vx_load(back + x));
            cv::v_store(result + x, flattened | ((flattened >= borderWhite) & bandMask));
        }
#endif
        for (; x < end; ++x)
            result[x] = static_cast<uchar>(FlattenedValue(gain, values[x], back[x], true, inBand));
    }

    void Colour(uchar* hsv, int begin, int end) const {
        int x = begin;
#if CV_SIMD
        const cv::v_uint8 borderWhite = cv::vx_setall_u8(kBorderWhiteLevel);
        const cv::v_uint8 bandMask = cv::vx_setall_u8(inBand ? 255 : 0);
        const cv::v_uint8 neutral = cv::vx_setall_u8(kNeutralLevel);
        const cv::v_uint8 weakColour = cv::vx_setall_u8(kUncolouredSaturation);
        for (; x + cv::v_uint8::nlanes <= end; x += cv::v_uint8::nlanes) {
            cv::v_uint8 hue, saturation, value;
            cv::v_load_deinterleave(hsv + 3 * x, hue, saturation, value);
            const cv::v_uint8 uncoloured = saturation < weakColour;
            cv::v_uint8 flattened = FlattenedVector(value, cv::vx_load(back + x));
            flattened = flattened | (uncoloured & bandMask & (flattened >= borderWhite));
            saturation = saturation & ~(uncoloured & (flattened >= neutral));
            cv::v_store_interleave(hsv + 3 * x, hue, saturation, flattened);
        }
#endif
        for (; x < end; ++x) {
            uchar* p = hsv + 3 * x;
            const bool uncoloured = p[1] < kUncolouredSaturation;
            const int flattened = FlattenedValue(gain, p[2], back[x], uncoloured, inBand);
            if (uncoloured && flattened >= kNeutralLevel)
                p[1] = 0;
            p[2] = static_cast<uchar>(flattened);
        }
    }
};

// Calls `flatten(run, begin, end)` for the runs of row y inside and outside the border band.
template <typename Flatten>
void ForEachBandRun(const BorderBand& band, int y, int cols, const GainTable& gain,
                    const uchar* back, Flatten flatten) {
    if (band.RowInBand(y)) {
        flatten(FlattenRun{gain, back, true}, 0, cols);
        return;
    }
    flatten(FlattenRun{gain, back, true}, 0, band.left);
    flatten(FlattenRun{gain, back, false}, band.left, band.right);
    flatten(FlattenRun{gain, back, true}, band.right, cols);
}

void FlattenGray(const cv::Mat& gray, const cv::Mat& background, cv::Mat& out) {
    static const GainTable gain;
    const BorderBand band(gray.size());
    cv::parallel_for_(cv::Range(0, gray.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const uchar* values = gray.ptr<uchar>(y);
            uchar* result = out.ptr<uchar>(y);
            ForEachBandRun(band, y, gray.cols, gain, background.ptr<uchar>(y),
                           [&](const FlattenRun& run, int begin, int end) {
                               run.Gray(values, result, begin, end);
                           });
        }
    });
}

// The colour page gets the flattened brightness as its HSV value, and bright, weakly coloured
// pixels lose their saturation. Converted to HSV and back a few rows at a time, so the
// intermediate stays in the cache.
void FlattenColour(const cv::Mat& bgr, const cv::Mat& background, cv::Mat& out) {
    static const GainTable gain;
    constexpr int kRowsPerChunk = 16;
    const BorderBand band(bgr.size());
    const int chunks = (bgr.rows + kRowsPerChunk - 1) / kRowsPerChunk;
    cv::parallel_for_(cv::Range(0, chunks), [&](const cv::Range& range) {
        cv::Mat hsv;
        for (int chunk = range.start; chunk < range.end; ++chunk) {
            const cv::Range rows(chunk * kRowsPerChunk,
                                 std::min(bgr.rows, (chunk + 1) * kRowsPerChunk));
            cv::cvtColor(bgr.rowRange(rows), hsv, cv::COLOR_BGR2HSV);
            for (int y = rows.start; y < rows.end; ++y) {
                uchar* pixels = hsv.ptr<uchar>(y - rows.start);
                ForEachBandRun(band, y, bgr.cols, gain, background.ptr<uchar>(y),
                               [&](const FlattenRun& run, int begin, int end) {
                                   run.Colour(pixels, begin, end);
                               });
            }
            cv::Mat target = out.rowRange(rows);
            cv::cvtColor(hsv, target, cv::COLOR_HSV2BGR);
        }
    });
}

}  // namespace

CImageProcess::~CImageProcess() = default;

bool CImageProcess::RemoveShadow(const cv::Mat& in, cv::Mat& out) const {
    const cv::Mat source = in;
    if (!IsPageImage(source)) {
        out = source.clone();
        return false;
    }
    thread_local KeptPlane keptBrightness, keptCoarseThenBackground;
    const bool colour = source.channels() == 3;
    cv::Mat brightness = source;
    if (colour) {
        brightness = keptBrightness.Of(source.size());
        Brightness(source, brightness);
    }
    cv::Mat coarseThenBackground = keptCoarseThenBackground.Of(source.size());
    CoarseBackground(brightness, coarseThenBackground);
    const PaperSums sums = MeasurePaper(brightness, [&](const cv::Range& rows) {
        return PaperRows(brightness, coarseThenBackground, rows);
    });
    const auto [mean, deviation] = PaperMeanDeviation(sums);
    if (mean < kMinimumPaperMean) {
        out = source.clone();
        return false;
    }
    const cv::Mat grid =
        PaperBackgroundGrid(sums, static_cast<int>(mean - kCellDeviations * deviation));
    cv::Mat& background = coarseThenBackground;
    cv::resize(grid, background, brightness.size(), 0, 0, cv::INTER_LINEAR);

    // Write into the caller's matrix when it is a separate buffer of the right shape.
    cv::Mat result;
    if (out.u != nullptr && out.u != source.u && out.size() == source.size() &&
        out.type() == source.type()) {
        result = out;
    } else {
        result.create(source.size(), source.type());
    }
    if (colour) {
        FlattenColour(source, background, result);
    } else {
        FlattenGray(source, background, result);
    }
    out = result;
    return true;
}

}  // namespace lumigrab
