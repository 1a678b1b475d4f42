#include "imaging/Median.h"

#include "imaging/CpuClones.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace lumigrab {
namespace {

// Window counts are kept in 8-bit lanes: up to 15 x 15 = 225 values.
constexpr int kLargestAperture = 15;

// The median of the window with top-left corner (x, y) in padded, one pixel.
uchar MedianAt(const cv::Mat& padded, int aperture, int x, int y, std::vector<uchar>& values) {
    values.clear();
    for (int dy = 0; dy < aperture; ++dy) {
        const uchar* row = padded.ptr<uchar>(y + dy) + x;
        values.insert(values.end(), row, row + aperture);
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// 64 neighbouring windows at once. Written with the compiler's vector extensions and built
// for AVX-512, AVX2 and the baseline, chosen when the program loads; the baseline build does
// the work in four 16-byte pieces.
constexpr int kLanes = 64;
using Lanes = uchar __attribute__((vector_size(kLanes)));

// The medians of the windows with top-left corners (x .. x + 63, y), written to target.
LUMIGRAB_BUILD_FOR_EACH_CPU
void MedianOfBlock(const cv::Mat& padded, int aperture, int x, int y, uchar* target) {
    // Lanes are filled through memset: scalars mixed into vector expressions would be ints.
    Lanes rank;
    std::memset(&rank, aperture * aperture / 2, kLanes);
    Lanes median = {};
    for (int bit = 7; bit >= 0; --bit) {
        Lanes candidate;
        std::memset(&candidate, 1 << bit, kLanes);
        candidate |= median;
        Lanes below = {};
        for (int dy = 0; dy < aperture; ++dy) {
            const uchar* row = padded.ptr<uchar>(y + dy) + x;
            for (int dx = 0; dx < aperture; ++dx) {
                Lanes value;
                std::memcpy(&value, row + dx, kLanes);
                // A true comparison is -1 in every bit: subtracting it counts one.
                below -= reinterpret_cast<Lanes>(value < candidate);
            }
        }
        // The median is at least the candidate when no more than `rank` values lie below it.
        const Lanes keep = reinterpret_cast<Lanes>(below <= rank);
        median = (candidate & keep) | (median & ~keep);
    }
    std::memcpy(target, &median, kLanes);
}

}  // namespace

cv::Mat PadForMedian(const cv::Mat& gray, int aperture) {
    cv::Mat padded;
    const int reach = aperture / 2;
    cv::copyMakeBorder(gray, padded, reach, reach, reach, reach, cv::BORDER_REPLICATE);
    return padded;
}

void MedianRows(const cv::Mat& padded, int aperture, int top, int bottom, cv::Mat& out) {
    const int cols = out.cols;
    std::vector<uchar> window;
    for (int y = top; y < bottom; ++y) {
        uchar* target = out.ptr<uchar>(y);
        int x = 0;
        if (aperture <= kLargestAperture && cols >= kLanes) {
            for (; x + kLanes <= cols; x += kLanes)
                MedianOfBlock(padded, aperture, x, y, target + x);
            // The last pixels of a row: one more block ending at the row's end.
            if (x < cols)
                MedianOfBlock(padded, aperture, cols - kLanes, y, target + cols - kLanes);
            x = cols;
        }
        for (; x < cols; ++x)
            target[x] = MedianAt(padded, aperture, x, y, window);
    }
}

void MedianBlur(const cv::Mat& gray, cv::Mat& out, int aperture) {
    if (aperture > kLargestAperture) {
        cv::medianBlur(gray, out, aperture);
        return;
    }
    const cv::Mat padded = PadForMedian(gray, aperture);
    out.create(gray.size(), CV_8UC1);
    // Rows are independent: bands of them on all cores.
    constexpr int kBandRows = 16;
    const int bands = (gray.rows + kBandRows - 1) / kBandRows;
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
        MedianRows(padded, aperture, range.start * kBandRows,
                   std::min(range.end * kBandRows, gray.rows), out);
    });
}

}  // namespace lumigrab
