// Distances between two feature vectors for the coarse stage of the character classifier.
//
// Thread rule: reentrant (the measurers hold no state).
#pragma once

#include "recognition/TplMatrix.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace lumigrab::ocr {

class CDistanceMeasurer {
public:
    virtual ~CDistanceMeasurer() = default;
    // 0 and the distance in `distance`, or 1 when the shapes differ.
    virtual int Compute(const TplMatrix& a, const TplMatrix& b, double& distance) const = 0;
    // The same distance between two float vectors of n elements, summed in several lanes so
    // that the loop vectorizes: the classifier's coarse stage runs it against every class.
    virtual float Compute(const float* a, const float* b, std::size_t n) const = 0;
};

// Sum of absolute differences.
class CCityDistanceMeasurerImp final : public CDistanceMeasurer {
public:
    int Compute(const TplMatrix& a, const TplMatrix& b, double& distance) const override;
    float Compute(const float* a, const float* b, std::size_t n) const override;
};

// Sum of squared differences (no square root).
class CL2DistanceMeasurerImp final : public CDistanceMeasurer {
public:
    int Compute(const TplMatrix& a, const TplMatrix& b, double& distance) const override;
    float Compute(const float* a, const float* b, std::size_t n) const override;
};

// 1 minus the dot product; the vectors are expected at unit length.
class CCosineDistanceMeasurerImp final : public CDistanceMeasurer {
public:
    int Compute(const TplMatrix& a, const TplMatrix& b, double& distance) const override;
    float Compute(const float* a, const float* b, std::size_t n) const override;
};

// "City", "L2" or "Cos" (any case); anything else none.
std::unique_ptr<CDistanceMeasurer> CreateDistanceMeasurer(std::string_view name);

}  // namespace lumigrab::ocr
