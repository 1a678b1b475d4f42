// Cross-line features: per orientation, how many ink pixels of each zone lie on a straight ink
// run long enough to be a stroke rather than a stroke's width.
//
// Thread rule: reentrant.
#pragma once

#include "recognition/FeatureExtractor.h"

namespace lumigrab::ocr {

class CCrossLineFeatureExtractor final : public CFeatureExtractor {
public:
    // A run counts when it has at least runUnit * unitsPerRun pixels; the template names this
    // extractor with 1 and 3.
    CCrossLineFeatureExtractor(int runUnit, int unitsPerRun) : minRun_(runUnit * unitsPerRun) {}
    // 32-bit integers, 64 x 4, holding in storage order for each orientation (horizontal,
    // vertical, falling and rising diagonal) the marked pixels of the 8 x 8 zones, zone row
    // by zone row. A missing image or a work buffer that cannot be had gives an empty matrix
    // and a message on the standard output stream.
    TplMatrix Extract(const TplMatrix& image, int unused = 0) const override;

private:
    int minRun_;
};

}  // namespace lumigrab::ocr
