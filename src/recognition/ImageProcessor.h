// Skeletons of character images for the stroke-direction features: a one-pixel-wide centre
// line of every stroke.
//
// Thread rule: reentrant.
#pragma once

#include "recognition/TplMatrix.h"

#include <cstdint>
#include <vector>

namespace lumigrab::ocr {

class CImageProcessor {
public:
    // The skeleton of the ink (non-zero pixels) of a type-1 image: 1 on the skeleton, 0
    // elsewhere, same size. The image is framed by one background pixel so strokes touching
    // its border thin like the others, thinned, cleared of staircase corners and unframed.
    TplMatrix Skeleton(const TplMatrix& image) const;

    // Parallel thinning of a 0/1 raster in two alternating sub-passes (the first peels south
    // and east borders and north-west corners, the second north and west borders and south-east
    // corners), repeated until a pass removes nothing. Pixels on the raster's outer rim must
    // be 0.
    static void Thin(std::vector<std::uint8_t>& raster, int rows, int cols);

    // Thinning keeps 4-connected steps: a pixel with ink on two sides at a right angle and
    // none on the three pixels opposite that corner is a staircase corner; it goes, in raster
    // order, since its two neighbours stay diagonally connected without it.
    static void RemoveStaircases(std::vector<std::uint8_t>& raster, int rows, int cols);
};

}  // namespace lumigrab::ocr
