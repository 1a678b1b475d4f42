// The paper-brightness grid behind shadow removal: a coarse map of how bright the bare paper
// is across a page, robust against ink, dark objects and shadows cast on small parts.
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

namespace lumigrab {

// Columns of the grid; its rows follow the page's aspect ratio (at least one).
inline constexpr int kShadowGridColumns = 200;

// Builds the background grid of a page: per cell the rounded mean of `brightness` over the
// `paperMask` pixels, 0 where the cell has too little paper or its mean is below
// `cellThreshold`; then per column, cells clearly darker than both ends are dropped, well
// covered columns are replaced by a least-squares quadratic, and the remaining gaps take the
// nearest column that has a value. A value of 0 means no estimate; a page narrower than the
// grid, or too flat for one row of cells, has none (a single empty row is returned).
cv::Mat PaperBackgroundGrid(const cv::Mat& brightness, const cv::Mat& paperMask, int cellThreshold);

}  // namespace lumigrab
