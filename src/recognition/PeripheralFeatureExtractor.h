// Peripheral features: how far the ink lies from each side of the character image, seen along
// every row and column, summed per band.
//
// Thread rule: reentrant.
#pragma once

#include "recognition/FeatureExtractor.h"

namespace lumigrab::ocr {

class CPeripheralFeatureExtractorImp final : public CFeatureExtractor {
public:
    // `rowBands` bands of floor(H / rowBands) rows and `colBands` of floor(W / colBands)
    // columns; the template names this extractor with 8 and 8.
    CPeripheralFeatureExtractorImp(int rowBands, int colBands)
        : rowBands_(rowBands), colBands_(colBands) {}
    // 32-bit integers, 2 rows of 2 * (rowBands + colBands): first-order distances (background
    // pixels before the first ink), then second-order ones (background pixels from the end of
    // the first ink run to the next ink or the line end); within a row the bands seen from the
    // left, the bottom, the right and the top.
    TplMatrix Extract(const TplMatrix& image, int unused = 0) const override;

private:
    int rowBands_;
    int colBands_;
};

}  // namespace lumigrab::ocr
