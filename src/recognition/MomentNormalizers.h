// Moment-based size normalizers: the character's box comes from the spread of its ink rather
// than from its outermost pixels, so a stray dot or a long tail does not shrink the rest, and
// a quadratic map per axis brings the ink's centroid to the centre of the output.
//
// Thread rule: reentrant.
#pragma once

#include "recognition/ImageNormalizer.h"

namespace lumigrab::ocr {

// Part of one image axis: start and length in pixel units (pixel i covers [i, i + 1)), and the
// ink's centroid on the same scale.
struct MomentAxis {
    double start = 0.0;
    double length = 1.0;
    double centroid = 0.5;
};
struct MomentBox {
    MomentAxis x, y;
};

// Bi-moment normalization (64 x 64, type 1). Per axis, the centroid of the ink's intensity
// and a deviation on each side of it (the root of the second moment of the ink on that side,
// weighted by that side's own ink, so a symmetric stroke gets its ordinary deviation) give a
// box reaching twice each deviation from the centroid, its edges rounded half away from zero
// and at least half a pixel from the centroid. The box is made square around its centre,
// keeping the longer side. Each output axis u in [0, 1] samples the box at q(u) = a u^2 + b u
// with q(0) = 0, q(1) = 1 and q(1/2) = the centroid's relative place c in the box, so
// a = 2 - 4c and b = 4c - 1; c is held within [1/4, 3/4], where q stays monotonic. Ink
// beyond the box is cut, as moment normalization does. The ink is then brought to a mean
// brightness of 128 like the linear normalizer's.
class CBiMomentNormalizerImp : public CImageNormalizer {
public:
    static constexpr int kSide = 64;
    TplMatrix Normalize(const TplMatrix& image) const override;

protected:
    // False for an image without ink.
    static bool FindMomentBox(const TplMatrix& image, MomentBox& box);
    // The box drawn onto the output columns [left, left + width) and rows [top, top + height);
    // the rest of the output is 0.
    static TplMatrix Render(const TplMatrix& image, const MomentBox& box, double left, double width,
                            double top, double height);
};

// Bi-moment normalization that keeps a trace of the character's shape: instead of squaring
// the box, the longer side fills the output and the shorter one gets sqrt(sin(pi/2 * R)) of
// it, centred, R being the ratio of short to long side. A dash stays flatter than a square
// character and a narrow "1" stays narrow, which the square map erases.
class CB2MomentNormalizerImp final : public CBiMomentNormalizerImp {
public:
    TplMatrix Normalize(const TplMatrix& image) const override;
};

}  // namespace lumigrab::ocr
