#include "imaging/ShadowGrid.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace lumigrab {
namespace {

// A cell at or below the darker end of its column minus this is an outlier.
constexpr int kOutlierDrop = 10;

// Mean paper brightness of each grid cell; 0 where the cell has too little paper or is much
// darker than the page's paper (a shadowed or covered spot that would spoil the estimate).
cv::Mat PaperGrid(const cv::Mat& brightness, const cv::Mat& mask, int cellThreshold) {
    const int gridRows = kShadowGridColumns * brightness.rows / brightness.cols;
    // A page too flat for one row of square cells has no estimate anywhere; one empty row
    // says so.
    if (gridRows == 0)
        return cv::Mat::zeros(1, kShadowGridColumns, CV_8UC1);
    cv::Mat grid = cv::Mat::zeros(gridRows, kShadowGridColumns, CV_8UC1);
    const double pitch = brightness.cols / static_cast<double>(kShadowGridColumns);
    const int side = static_cast<int>(pitch);
    const double minimumPaper = 0.5 * pitch * pitch;
    cv::parallel_for_(cv::Range(0, gridRows), [&](const cv::Range& rows) {
        for (int i = rows.start; i < rows.end; ++i) {
            const int y0 = static_cast<int>(pitch * i);
            for (int j = 0; j < kShadowGridColumns; ++j) {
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

cv::Mat PaperBackgroundGrid(const cv::Mat& brightness, const cv::Mat& paperMask,
                            int cellThreshold) {
    // On a page narrower than the grid every cell is empty: no estimate anywhere. One row
    // says as much, without a grid as tall as 200 / width times the page.
    if (brightness.cols < kShadowGridColumns)
        return cv::Mat::zeros(1, kShadowGridColumns, CV_8UC1);
    cv::Mat grid = PaperGrid(brightness, paperMask, cellThreshold);
    for (int j = 0; j < grid.cols; ++j) {
        DropColumnOutliers(grid, j);
        SmoothColumn(grid, j);
    }
    FillGaps(grid);
    return grid;
}

}  // namespace lumigrab
