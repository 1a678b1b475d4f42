// Gabor features: the character filtered at four orientations (0, 45, 90 and 135 degrees,
// the carrier running along the columns at 0 and down to the right at 45) and a few
// wavelengths, pooled per zone of the 8 x 8 grid.
//
// The wavelengths come from the extractor's name: after its first ':' three integers
// "first:step:last" give first, first + step, ... up to last; a name of at most 4 characters
// means 4:2:8. A longer name without readable parameters, a step below 1, a last below the
// first, wavelengths outside 2 ... 64 or more than 16 of them cannot be matched by a template
// and give no extractor.
//
// Kernels: side floor(4 sigma + 1) with sigma = wavelength / 2; an isotropic Gaussian envelope
// scaled to a sum of 1, so responses do not grow with the kernel; the even (cosine) part made
// zero-sum by subtracting the envelope times its mean carrier, so a uniform area gives no
// response and only strokes count. Pooling: each zone widened by 2 pixels on every side (and
// cut at the image border), weighted by a Gaussian centred on the zone with a deviation of
// half the zone's side per axis.
//
// Thread rule: reentrant.
#pragma once

#include "recognition/FeatureExtractor.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace lumigrab::ocr {

// The wavelengths named by a Gabor extractor's name; none when it names none usable.
std::optional<std::vector<int>> GaborWavelengths(std::string_view name);

// Magnitude of the complex response: 32-bit floats, 1 x (64 * 4 * wavelengths), in the order
// orientation, wavelength, zone.
class CGaborMagFeatureExtractorImp final : public CFeatureExtractor {
public:
    explicit CGaborMagFeatureExtractorImp(std::vector<int> wavelengths)
        : wavelengths_(std::move(wavelengths)) {}
    static std::unique_ptr<CFeatureExtractor> FromName(std::string_view name);
    TplMatrix Extract(const TplMatrix& image, int unused = 0) const override;

private:
    std::vector<int> wavelengths_;
};

// Even response split by sign: 32-bit floats, 1 x (64 * 24); for each orientation and
// wavelength a block of 64 pooled positive responses, then one of the pooled absolute values
// of the negative ones. The blocks follow one another; with fewer than 3 wavelengths the room
// left at the end stays 0.
class CGaborBFeatureExtractorImp final : public CFeatureExtractor {
public:
    static constexpr int kMaxWavelengths = 3;
    explicit CGaborBFeatureExtractorImp(std::vector<int> wavelengths)
        : wavelengths_(std::move(wavelengths)) {}
    // None as well when the name gives more than 3 wavelengths.
    static std::unique_ptr<CFeatureExtractor> FromName(std::string_view name);
    TplMatrix Extract(const TplMatrix& image, int unused = 0) const override;

private:
    std::vector<int> wavelengths_;
};

}  // namespace lumigrab::ocr
