// The paper-brightness grid behind shadow removal: a coarse map of how bright the bare paper
// is across a page, robust against ink, dark objects and shadows cast on small parts.
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <functional>
#include <vector>

namespace lumigrab {

// Columns of the grid; its rows follow the page's aspect ratio (at least one).
inline constexpr int kShadowGridColumns = 200;

// Sums over the paper pixels (non-zero in the mask) of a page's brightness, over the whole page
// and per grid cell, gathered in one pass. A page narrower than the grid, or too flat for one
// row of cells, has no cells.
struct PaperSums {
    int64_t count = 0, sum = 0, squares = 0;
    int gridRows = 0;
    double pitch = 0;                           // cell spacing in pixels, both ways
    std::vector<int64_t> cellCounts, cellSums;  // row by row, kShadowGridColumns per row
};

// The paper mask (non-zero on paper) of a range of page rows, as many rows as the range; called
// from several threads at once, and the rows given must stay valid until the calling thread's
// next call.
using PaperMaskRows = std::function<cv::Mat(const cv::Range& rows)>;

PaperSums MeasurePaper(const cv::Mat& brightness, const PaperMaskRows& paperRows);

// Builds the background grid of a page from its sums: per cell the rounded mean brightness of
// its paper, 0 where the cell has too little paper or its mean is below `cellThreshold`; then
// per column, cells clearly darker than both ends are dropped, well covered columns are
// replaced by a least-squares quadratic, and the remaining gaps take the nearest column that
// has a value. A value of 0 means no estimate; a page without cells has none (a single empty
// row is returned).
cv::Mat PaperBackgroundGrid(const PaperSums& sums, int cellThreshold);

}  // namespace lumigrab
