#include "imaging/ImageProcess.h"

#include "imaging/PageImage.h"
#include "imaging/ShadowGrid.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <mutex>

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

// The HSV value (the largest of the three channels) of a BGR page, row stripes in parallel.
cv::Mat Brightness(const cv::Mat& bgr) {
    cv::Mat value(bgr.size(), CV_8UC1);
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
    return value;
}

// The paper mask: pixels brighter than a coarse, lowered background (so ink and objects fall
// out), eroded so their anti-aliased rims fall out too. `spare` receives a free buffer of the
// page's size for later use (fresh pages cost more than the arithmetic on them).
cv::Mat PaperMask(const cv::Mat& brightness, cv::Mat& spare) {
    cv::Mat small = ShrinkToTenth(brightness);
    const int side = 1 + 2 * static_cast<int>(0.005 * std::max(brightness.rows, brightness.cols));
    cv::blur(small, small, cv::Size(side, side));
    cv::subtract(small, cv::Scalar::all(kCoarseOffset), small);
    cv::max(small, cv::Scalar::all(kCoarseFloor), small);
    cv::Mat coarse, mask;
    cv::resize(small, coarse, brightness.size(), 0, 0, cv::INTER_LINEAR);
    cv::compare(brightness, coarse, mask, cv::CMP_GT);
    cv::erode(mask, coarse,
              cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kMaskErosion, kMaskErosion)));
    spare = mask;
    return coarse;
}

// Mean and standard deviation of the brightness over the mask, with the arithmetic of
// cv::meanStdDev (exact integer sums, then scaled by the reciprocal count), row stripes in
// parallel.
std::pair<double, double> MaskedMeanDeviation(const cv::Mat& brightness, const cv::Mat& mask) {
    std::mutex mutex;
    int64_t count = 0, sum = 0, squares = 0;
    cv::parallel_for_(cv::Range(0, brightness.rows), [&](const cv::Range& rows) {
        const int cols = brightness.cols;
        int64_t partCount = 0, partSum = 0, partSquares = 0;
        for (int y = rows.start; y < rows.end; ++y) {
            const uchar* __restrict values = brightness.ptr<uchar>(y);
            const uchar* __restrict paper = mask.ptr<uchar>(y);
            // 32-bit sums over at most 65536 pixels cannot overflow (255^2 x 65536 < 2^32).
            for (int start = 0; start < cols; start += 65536) {
                const int end = std::min(cols, start + 65536);
                uint32_t blockCount = 0, blockSum = 0, blockSquares = 0;
                for (int x = start; x < end; ++x) {
                    const uint32_t take = paper[x] != 0;
                    const uint32_t v = values[x] * take;
                    blockCount += take;
                    blockSum += v;
                    blockSquares += v * v;
                }
                partCount += blockCount;
                partSum += blockSum;
                partSquares += blockSquares;
            }
        }
        std::lock_guard lock(mutex);
        count += partCount;
        sum += partSum;
        squares += partSquares;
    });
    const double scale = count != 0 ? 1.0 / static_cast<double>(count) : 0.0;
    const double mean = static_cast<double>(sum) * scale;
    const double variance = static_cast<double>(squares) * scale - mean * mean;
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

void FlattenGray(const cv::Mat& gray, const cv::Mat& background, cv::Mat& out) {
    static const GainTable gain;
    const BorderBand band(gray.size());
    cv::parallel_for_(cv::Range(0, gray.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const uchar* values = gray.ptr<uchar>(y);
            const uchar* back = background.ptr<uchar>(y);
            uchar* result = out.ptr<uchar>(y);
            const bool bandRow = band.RowInBand(y);
            for (int x = 0; x < gray.cols; ++x) {
                result[x] = static_cast<uchar>(
                    FlattenedValue(gain, values[x], back[x], true, band.InBand(bandRow, x)));
            }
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
                auto* pixels = hsv.ptr<cv::Vec3b>(y - rows.start);
                const uchar* back = background.ptr<uchar>(y);
                const bool bandRow = band.RowInBand(y);
                for (int x = 0; x < bgr.cols; ++x) {
                    cv::Vec3b& p = pixels[x];
                    const bool uncoloured = p[1] < kUncolouredSaturation;
                    const int flattened =
                        FlattenedValue(gain, p[2], back[x], uncoloured, band.InBand(bandRow, x));
                    if (uncoloured && flattened >= kNeutralLevel)
                        p[1] = 0;
                    p[2] = static_cast<uchar>(flattened);
                }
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
    const bool colour = source.channels() == 3;
    const cv::Mat brightness = colour ? Brightness(source) : source;
    cv::Mat background;
    const cv::Mat mask = PaperMask(brightness, background);
    const auto [mean, deviation] = MaskedMeanDeviation(brightness, mask);
    if (mean < kMinimumPaperMean) {
        out = source.clone();
        return false;
    }
    const cv::Mat grid =
        PaperBackgroundGrid(brightness, mask, static_cast<int>(mean - kCellDeviations * deviation));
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
