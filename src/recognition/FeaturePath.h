// The way from a character image to the vector a template compares: size normalization,
// feature extraction, the optional linear transform and the optional scaling to unit length.
// Shared by both classifier kinds.
//
// Thread rule: reentrant once set up.
#pragma once

#include "recognition/DistanceMeasurer.h"
#include "recognition/FeatureExtractor.h"
#include "recognition/ImageNormalizer.h"
#include "recognition/TplMatrix.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace lumigrab::ocr {

struct FeaturePath {
    std::unique_ptr<CImageNormalizer> normalizer;
    std::unique_ptr<CFeatureExtractor> extractor;
    std::unique_ptr<CDistanceMeasurer> distance;
    std::optional<TplMatrix> transform;  // K x D, 64-bit floats
    bool unitLength = false;             // set for the cosine distance

    bool Complete() const { return normalizer && extractor && distance; }
    // The compared vector (64-bit floats, one column); none when the path is incomplete or the
    // feature does not fit the transform.
    std::optional<TplMatrix> Vector(const std::uint8_t* pixels, int width, int height) const;
    void Clear();
};

// True when some pixel of the width x height image is non-zero.
bool HasInk(const std::uint8_t* pixels, int width, int height);

}  // namespace lumigrab::ocr
