#include "imaging/ImageProcess.h"

#include "imaging/PageImage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace lumigrab {
namespace {

constexpr int kGridColumns = 200;
constexpr int kGainNumerator = 255 + 10;
constexpr int kBorderWhiteLevel = 255 - 40;
constexpr int kNeutralLevel = 255 - 20;
constexpr double kMinimumPaperMean = 120;
constexpr int kCoarseOffset = 25;
constexpr int kCoarseFloor = 40;
constexpr int kMaskErosion = 7;
constexpr double kCellDeviations = 2.5;
constexpr int kOutlierDrop = 10;
constexpr int kMinimumDivisor = 60;
constexpr double kBorderBand = 0.05;
constexpr int kUncolouredSaturation = 51;

// The paper mask: pixels brighter than a coarse, lowered background (so ink and objects fall
// out), eroded so their anti-aliased rims fall out too.
cv::Mat PaperMask(const cv::Mat& brightness) {
    cv::Mat small;
    if (brightness.cols >= 5 && brightness.rows >= 5) {
        cv::resize(brightness, small, cv::Size(), 0.1, 0.1, cv::INTER_LINEAR);
    } else {
        cv::resize(brightness, small, cv::Size(1, 1), 0, 0, cv::INTER_LINEAR);
    }
    const int side = 1 + 2 * static_cast<int>(0.005 * std::max(brightness.rows, brightness.cols));
    cv::blur(small, small, cv::Size(side, side));
    cv::subtract(small, cv::Scalar::all(kCoarseOffset), small);
    cv::max(small, cv::Scalar::all(kCoarseFloor), small);
    cv::Mat coarse;
    cv::resize(small, coarse, brightness.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat mask;
    cv::compare(brightness, coarse, mask, cv::CMP_GT);
    cv::erode(mask, mask,
              cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kMaskErosion, kMaskErosion)));
    return mask;
}

// Mean paper brightness of each grid cell; 0 where the cell has too little paper or is much
// darker than the page's paper (a shadowed or covered spot that would spoil the estimate).
cv::Mat PaperGrid(const cv::Mat& brightness, const cv::Mat& mask, int cellThreshold) {
    const int gridRows = std::max(1, kGridColumns * brightness.rows / brightness.cols);
    cv::Mat grid = cv::Mat::zeros(gridRows, kGridColumns, CV_8UC1);
    const double pitch = brightness.cols / static_cast<double>(kGridColumns);
    const int side = static_cast<int>(pitch);
    // A page narrower than the grid has empty cells: every estimate stays 0.
    if (side == 0)
        return grid;
    const double minimumPaper = 0.5 * pitch * pitch;
    cv::parallel_for_(cv::Range(0, gridRows), [&](const cv::Range& rows) {
        for (int i = rows.start; i < rows.end; ++i) {
            const int y0 = static_cast<int>(pitch * i);
            for (int j = 0; j < kGridColumns; ++j) {
                const int x0 = static_cast<int>(pitch * j);
                long sum = 0;
                int count = 0;
                for (int y = y0; y < y0 + side; ++y) {
                    const uchar* values = brightness.ptr<uchar>(y) + x0;
                    const uchar* paper = mask.ptr<uchar>(y) + x0;
                    for (int x = 0; x < side; ++x) {
                        const int take = paper[x] != 0;
                        sum += values[x] * take;
                        count += take;
                    }
                }
                if (count < minimumPaper)
                    continue;
                // Same arithmetic as cv::mean with a mask: the sum times the reciprocal count.
                const double mean = sum * (1.0 / count);
                if (mean < cellThreshold)
                    continue;
                grid.at<uchar>(i, j) = cv::saturate_cast<uchar>(std::floor(mean + 0.5));
            }
        }
    });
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
    for (int j = 0; j < grid.cols; ++j) {
        for (int i = 0; i < grid.rows; ++i) {
            if (grid.at<uchar>(i, j) != 0)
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

// W x 265 / max(background, 60), capped at 255, for every divisor and value.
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

// Divides the background out of the brightness and applies the border and neutral rules,
// row stripes in parallel. `saturation` is empty for gray pages.
void Flatten(cv::Mat& brightness, cv::Mat& saturation, const cv::Mat& background) {
    static const GainTable gain;
    const int bandX = static_cast<int>(kBorderBand * brightness.cols);
    const int bandY = static_cast<int>(kBorderBand * brightness.rows);
    const int innerRight = brightness.cols - bandX;
    const int innerBottom = brightness.rows - bandY;
    const bool colour = !saturation.empty();
    cv::parallel_for_(cv::Range(0, brightness.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            uchar* values = brightness.ptr<uchar>(y);
            uchar* sat = colour ? saturation.ptr<uchar>(y) : nullptr;
            const uchar* back = background.ptr<uchar>(y);
            const bool bandRow = y < bandY || y >= innerBottom;
            for (int x = 0; x < brightness.cols; ++x) {
                int v = gain.entries[back[x]][values[x]];
                const bool uncoloured = !colour || sat[x] < kUncolouredSaturation;
                if (uncoloured && v >= kBorderWhiteLevel &&
                    (bandRow || x < bandX || x >= innerRight)) {
                    v = 255;
                }
                if (colour && uncoloured && v >= kNeutralLevel)
                    sat[x] = 0;
                values[x] = static_cast<uchar>(v);
            }
        }
    });
}

}  // namespace

CImageProcess::~CImageProcess() = default;

bool CImageProcess::RemoveShadow(const cv::Mat& in, cv::Mat& out) const {
    const cv::Mat source = in;
    out = source.clone();
    if (!IsPageImage(source))
        return false;

    std::vector<cv::Mat> hsv;
    cv::Mat brightness;
    if (source.channels() == 3) {
        cv::Mat converted;
        cv::cvtColor(source, converted, cv::COLOR_BGR2HSV);
        cv::split(converted, hsv);
        brightness = hsv[2];
    } else {
        brightness = source.clone();
    }

    const cv::Mat mask = PaperMask(brightness);
    cv::Scalar mean, deviation;
    cv::meanStdDev(brightness, mean, deviation, mask);
    if (mean[0] < kMinimumPaperMean)
        return false;
    const int cellThreshold = static_cast<int>(mean[0] - kCellDeviations * deviation[0]);

    cv::Mat grid = PaperGrid(brightness, mask, cellThreshold);
    for (int j = 0; j < grid.cols; ++j) {
        DropColumnOutliers(grid, j);
        SmoothColumn(grid, j);
    }
    FillGaps(grid);
    cv::Mat background;
    cv::resize(grid, background, brightness.size(), 0, 0, cv::INTER_LINEAR);

    cv::Mat noSaturation;
    Flatten(brightness, hsv.empty() ? noSaturation : hsv[1], background);
    if (hsv.empty()) {
        out = brightness;
    } else {
        cv::Mat merged;
        cv::merge(hsv, merged);
        cv::cvtColor(merged, out, cv::COLOR_HSV2BGR);
    }
    return true;
}

}  // namespace lumigrab
