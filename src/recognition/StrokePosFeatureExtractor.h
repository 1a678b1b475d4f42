// Stroke positions: where the first two ink runs of every row and column lie, seen from both
// ends of the line.
//
// Thread rule: reentrant.
#pragma once

#include "recognition/FeatureExtractor.h"

namespace lumigrab::ocr {

class CStrokePosFeatureExtractorImp final : public CFeatureExtractor {
public:
    // 32-bit floats, 1 x 4 (H + W): for every row the centres of its first and second ink run
    // counted from the left, then the same counted from the right (positions in the reversed
    // row); then the same four for every column, from the top and from the bottom. A run's
    // centre is its intensity-weighted mean position; a missing run gives the line length - 1.
    TplMatrix Extract(const TplMatrix& image, int unused = 0) const override;
};

}  // namespace lumigrab::ocr
