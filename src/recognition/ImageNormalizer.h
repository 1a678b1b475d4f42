// Size normalizers of the character classifier: they map a character image (type-1 matrix,
// ink non-zero) to the fixed size its feature extractor works on.
//
// Thread rule: reentrant.
#pragma once

#include "recognition/TplMatrix.h"

#include <memory>
#include <string_view>

namespace lumigrab::ocr {

class CImageNormalizer {
public:
    virtual ~CImageNormalizer() = default;
    // A new image; the input must hold at least one non-zero pixel.
    virtual TplMatrix Normalize(const TplMatrix& image) const = 0;
};

// The ink's bounding box made square around its centre, resized to 64 x 64 and brought to a
// mean ink brightness of 128, so size, position, aspect and stroke contrast stop mattering.
class CLinearNormalizerImp final : public CImageNormalizer {
public:
    static constexpr int kSide = 64;
    TplMatrix Normalize(const TplMatrix& image) const override;
};

// By the first two characters of `name`, any case: "LN" gives the linear normalizer, "BI" the
// bi-moment and "B2" its aspect-keeping variant (MomentNormalizers.h); anything else none.
std::unique_ptr<CImageNormalizer> CreateNormalizer(std::string_view name);

}  // namespace lumigrab::ocr
