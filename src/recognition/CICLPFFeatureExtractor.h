// Stroke-direction planes: every skeleton pixel of the character is marked in the orientation
// planes of the straight strokes through it, measured in the unthinned image, and each plane
// is counted per zone.
//
// Thread rule: reentrant.
#pragma once

#include "recognition/FeatureExtractor.h"
#include "recognition/ImageProcessor.h"

namespace lumigrab::ocr {

class CCICLPFFeatureExtractorImp final : public CFeatureExtractor {
public:
    // Runs shorter than `minRun` mark nothing; the planes are counted on a zoneRows x zoneCols
    // grid. The template names this extractor with 3, 8, 8.
    CCICLPFFeatureExtractorImp(int minRun, int zoneRows, int zoneCols)
        : minRun_(minRun), zoneRows_(zoneRows), zoneCols_(zoneCols) {}
    // 32-bit integers, 4 x (zoneRows * zoneCols): the planes of the horizontal, vertical,
    // falling and rising diagonal strokes. At each skeleton pixel the longest run marks its
    // plane; the second longest marks its own as well when at most 1 pixel shorter (a
    // crossing or a bend), so a pixel may count in two planes.
    TplMatrix Extract(const TplMatrix& image, int unused = 0) const override;

private:
    CImageProcessor processor_;
    int minRun_;
    int zoneRows_;
    int zoneCols_;
};

}  // namespace lumigrab::ocr
