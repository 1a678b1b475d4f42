// Choosing the segmentation of a line: the candidate characters form a lattice from the line's
// left edge to its right edge; a forward pass keeps the ten best links into each position and
// a backward best-first search returns up to five complete readings, best first.
//
// Thread rule: reentrant.
#pragma once

#include "recognition/CandidateLattice.h"

#include <string>
#include <vector>

namespace lumigrab::ocr {

struct LatticePath {
    std::string text;  // candidate texts from left to right
    double score = 0;  // mean candidate score (scores times 10)
    // The path's characters one by one: candidate text and rectangle in the line image.
    std::vector<std::string> pieces;
    std::vector<cv::Rect> rects;
};

// Up to five paths, best first; empty for no items.
std::vector<LatticePath> DecodeLattice(std::vector<LatticeItem> items);

}  // namespace lumigrab::ocr
