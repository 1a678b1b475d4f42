#include "imaging/ShadowGrid.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

namespace lumigrab {
namespace {

// A cell at or below the darker end of its column minus this is an outlier.
constexpr int kOutlierDrop = 10;

// Count, sum and (with kSquares) sum of squares of the masked values of a span.
struct SpanSums {
    uint64_t count = 0, sum = 0, squares = 0;
};

template <bool kSquares>
SpanSums MaskedSpanSums(const uchar* values, const uchar* mask, int length) {
    SpanSums total;
    // 32-bit sums over at most 65536 pixels cannot overflow (255^2 x 65536 < 2^32).
    for (int start = 0; start < length; start += 65536) {
        const int end = std::min(length, start + 65536);
        uint32_t count = 0, sum = 0, squares = 0;
        int x = start;
#if CV_SIMD
        const cv::v_uint8 zero = cv::vx_setzero_u8(), one = cv::vx_setall_u8(1);
        const cv::v_int16 ones = cv::vx_setall_s16(1);
        cv::v_int32 counts = cv::vx_setzero_s32(), sums = counts, squareSums = counts;
        for (; x + cv::v_uint8::nlanes <= end; x += cv::v_uint8::nlanes) {
            const cv::v_uint8 take = ~(cv::vx_load(mask + x) == zero);
            cv::v_uint16 takeLow, takeHigh, valueLow, valueHigh;
            cv::v_expand(take & one, takeLow, takeHigh);
            cv::v_expand(cv::vx_load(values + x) & take, valueLow, valueHigh);
            const cv::v_int16 low = cv::v_reinterpret_as_s16(valueLow);
            const cv::v_int16 high = cv::v_reinterpret_as_s16(valueHigh);
            counts += cv::v_dotprod(cv::v_reinterpret_as_s16(takeLow + takeHigh), ones);
            sums += cv::v_dotprod(low + high, ones);
            if constexpr (kSquares)
                squareSums += cv::v_dotprod(low, low) + cv::v_dotprod(high, high);
        }
        count = cv::v_reduce_sum(cv::v_reinterpret_as_u32(counts));
        sum = cv::v_reduce_sum(cv::v_reinterpret_as_u32(sums));
        if constexpr (kSquares)
            squares = cv::v_reduce_sum(cv::v_reinterpret_as_u32(squareSums));
#endif
        for (; x < end; ++x) {
            const uint32_t take = mask[x] != 0;
            const uint32_t v = values[x] * take;
            count += take;
            sum += v;
            squares += v * v;
        }
        total.count += count;
        total.sum += sum;
        total.squares += squares;
    }
    return total;
}

// Mean paper brightness of each grid cell; 0 where the cell has too little paper or is much
// darker than the page's paper (a shadowed or covered spot that would spoil the estimate).
cv::Mat PaperGrid(const PaperSums& sums, int cellThreshold) {
    cv::Mat grid = cv::Mat::zeros(sums.gridRows, kShadowGridColumns, CV_8UC1);
    const double minimumPaper = 0.5 * sums.pitch * sums.pitch;
    for (int i = 0; i < grid.rows; ++i) {
        for (int j = 0; j < kShadowGridColumns; ++j) {
            const size_t cell = static_cast<size_t>(i) * kShadowGridColumns + j;
            const int64_t count = sums.cellCounts[cell];
            if (count < minimumPaper)
                continue;
            // Same arithmetic as cv::mean with a mask: the sum times the reciprocal count.
            const double mean = static_cast<double>(sums.cellSums[cell]) * (1.0 / count);
            if (mean < cellThreshold)
                continue;
            grid.at<uchar>(i, j) = cv::saturate_cast<uchar>(std::floor(mean + 0.5));
        }
    }
    return grid;
}

// Drops cells of a column that are clearly darker than both of its ends.
void DropColumnOutliers(cv::Mat& grid, int j) {
    int first = -1, last = -1;
    for (int i = 0; i < grid.rows; ++i) {
        if (grid.at<uchar>(i, j) == 0)
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    if (first < 0 || first == last)
        return;
    const int floorValue =
        std::min(grid.at<uchar>(first, j), grid.at<uchar>(last, j)) - kOutlierDrop;
    for (int i = 0; i < grid.rows; ++i) {
        uchar& cell = grid.at<uchar>(i, j);
        if (cell != 0 && cell <= floorValue)
            cell = 0;
    }
}

// Replaces a well-covered column by its least-squares quadratic over the grid rows.
void SmoothColumn(cv::Mat& grid, int j) {
    int count = 0, first = -1, last = -1;
    cv::Matx33d normal = cv::Matx33d::zeros();
    cv::Vec3d moments(0, 0, 0);
    for (int i = 0; i < grid.rows; ++i) {
        const int value = grid.at<uchar>(i, j);
        if (value == 0)
            continue;
        ++count;
        if (first < 0)
            first = i;
        last = i;
        const std::array<double, 5> powers = {1.0, 1.0 * i, 1.0 * i * i, 1.0 * i * i * i,
                                              1.0 * i * i * i * i};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                normal(r, c) += powers[r + c];
            moments[r] += value * powers[r];
        }
    }
    if (count < 5 || count < grid.rows / 20 || last - first < grid.rows / 3)
        return;
    cv::Matx33d inverse;
    cv::invert(normal, inverse, cv::DECOMP_LU);
    const cv::Vec3d a = inverse * moments;
    for (int i = 0; i < grid.rows; ++i) {
        const double v = a[0] + a[1] * i + a[2] * i * i;
        grid.at<uchar>(i, j) = static_cast<uchar>(std::clamp(v, 0.0, 255.0));
    }
}

// A cell without estimate takes the whole column of the nearest column that has one in that
// row (right before left at equal distance).
void FillGaps(cv::Mat& grid) {
    if (grid.cols < 2)
        return;
    // Copying columns never gives a row without estimates one, so such rows are skipped: the
    // search would cross the whole grid for each of their cells.
    std::vector<bool> rowHasEstimate(grid.rows);
    for (int i = 0; i < grid.rows; ++i)
        rowHasEstimate[i] = cv::countNonZero(grid.row(i)) > 0;
    for (int j = 0; j < grid.cols; ++j) {
        for (int i = 0; i < grid.rows; ++i) {
            if (grid.at<uchar>(i, j) != 0 || !rowHasEstimate[i])
                continue;
            for (int d = 1; d < grid.cols; ++d) {
                int source = -1;
                if (j + d < grid.cols && grid.at<uchar>(i, j + d) != 0) {
                    source = j + d;
                } else if (j - d >= 0 && grid.at<uchar>(i, j - d) != 0) {
                    source = j - d;
                }
                if (source >= 0) {
                    grid.col(source).copyTo(grid.col(j));
                    break;
                }
            }
        }
    }
}

}  // namespace

PaperSums MeasurePaper(const cv::Mat& brightness, const PaperMaskRows& paperRows) {
    PaperSums sums;
    // On a page narrower than the grid every cell would be empty: no estimate anywhere, and no
    // grid as tall as 200 / width times the page.
    if (brightness.cols >= kShadowGridColumns)
        sums.gridRows = kShadowGridColumns * brightness.rows / brightness.cols;
    sums.pitch = brightness.cols / static_cast<double>(kShadowGridColumns);
    const size_t cells = static_cast<size_t>(sums.gridRows) * kShadowGridColumns;
    sums.cellCounts.assign(cells, 0);
    sums.cellSums.assign(cells, 0);
    const int side = static_cast<int>(sums.pitch);
    // Where cell k starts, across and down. Band i holds grid row i's cells (its first `side`
    // rows) and the rows up to the next grid row; the last band reaches the page's end. A band
    // belongs to one worker, so its cells need no lock. The mask is asked for a few bands at a
    // time, few enough to stay in the cache, enough to keep the rows it reads around them few.
    constexpr int kBandsPerStripe = 4;
    const auto cellStart = [&](int k) { return static_cast<int>(sums.pitch * k); };
    const int bands = std::max(sums.gridRows, 1);
    const auto bandEnd = [&](int i) { return i + 1 < bands ? cellStart(i + 1) : brightness.rows; };
    const int stripes = (bands + kBandsPerStripe - 1) / kBandsPerStripe;
    std::mutex mutex;
    cv::parallel_for_(cv::Range(0, stripes), [&](const cv::Range& range) {
        SpanSums page;
        for (int stripe = range.start; stripe < range.end; ++stripe) {
            const int first = stripe * kBandsPerStripe;
            const int last = std::min(bands, first + kBandsPerStripe) - 1;
            const int stripeTop = cellStart(first);
            const cv::Mat mask = paperRows(cv::Range(stripeTop, bandEnd(last)));
            for (int i = first; i <= last; ++i) {
                const int top = cellStart(i);
                for (int y = top; y < bandEnd(i); ++y) {
                    const uchar* values = brightness.ptr<uchar>(y);
                    const uchar* paper = mask.ptr<uchar>(y - stripeTop);
                    const SpanSums row = MaskedSpanSums<true>(values, paper, brightness.cols);
                    page.count += row.count;
                    page.sum += row.sum;
                    page.squares += row.squares;
                    if (sums.gridRows == 0 || y >= top + side)
                        continue;
                    for (int j = 0; j < kShadowGridColumns; ++j) {
                        const int x0 = cellStart(j);
                        const SpanSums cell = MaskedSpanSums<false>(values + x0, paper + x0, side);
                        const size_t index = static_cast<size_t>(i) * kShadowGridColumns + j;
                        sums.cellCounts[index] += static_cast<int64_t>(cell.count);
                        sums.cellSums[index] += static_cast<int64_t>(cell.sum);
                    }
                }
            }
        }
        std::lock_guard lock(mutex);
        sums.count += static_cast<int64_t>(page.count);
        sums.sum += static_cast<int64_t>(page.sum);
        sums.squares += static_cast<int64_t>(page.squares);
    });
    return sums;
}

cv::Mat PaperBackgroundGrid(const PaperSums& sums, int cellThreshold) {
    if (sums.gridRows == 0)
        return cv::Mat::zeros(1, kShadowGridColumns, CV_8UC1);
    cv::Mat grid = PaperGrid(sums, cellThreshold);
    for (int j = 0; j < grid.cols; ++j) {
        DropColumnOutliers(grid, j);
        SmoothColumn(grid, j);
    }
    FillGaps(grid);
    return grid;
}

}  // namespace lumigrab
