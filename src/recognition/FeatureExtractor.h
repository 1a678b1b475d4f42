// Feature extractors of the character classifier: they turn a normalized character image into
// the feature matrix that the template's transform and class models expect. The base class is
// the "None" extractor, which hands back a copy of the image.
//
// Thread rule: reentrant.
#pragma once

#include "recognition/TplMatrix.h"

#include <memory>
#include <string_view>

namespace lumigrab::ocr {

class CFeatureExtractor {
public:
    virtual ~CFeatureExtractor() = default;
    // `unused` is always 0.
    virtual TplMatrix Extract(const TplMatrix& image, int unused = 0) const;
};

// Gradient direction histograms: Sobel gradients decomposed onto 8 directions and spread over
// an 8 x 8 zone grid by bilinear weights; 512 float values in the order zone row, zone column,
// direction. Images smaller than the zone grid give all zeros.
class CGradientFeatureExtractorImp final : public CFeatureExtractor {
public:
    static constexpr int kZones = 8;
    static constexpr int kDirections = 8;
    TplMatrix Extract(const TplMatrix& image, int unused = 0) const override;
};

// By name, any case: "None" gives the base extractor; names starting with "HVH", "CCF", "PPF",
// "GBF", "StrokePos", "GAB" or "GRA", and the name "CrossLine", give the extractors of those
// families; anything else, or a Gabor name whose parameters cannot be used, none.
std::unique_ptr<CFeatureExtractor> CreateFeatureExtractor(std::string_view name);

}  // namespace lumigrab::ocr
