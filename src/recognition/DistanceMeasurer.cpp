/*
 * Implements three distances (absolute difference, squared difference, one minus the dot product),
 * each in two forms. The TplMatrix form checks shapes, sums in double and reports through a status
 * code. The raw float form sums in eight lanes and does no checks. Each metric is only a lambda
 * passed to one of two shared summing templates, so a new metric needs just its term.
 * CreateDistanceMeasurer picks the implementation by name.
 */
#include "recognition/DistanceMeasurer.h"

#include "recognition/OcrNames.h"

#include <cmath>

namespace lumigrab::ocr {

namespace {

// Compares only rows and columns; the element types may differ, and SumOfTerms then reads each
// element through Value.
bool SameShape(const TplMatrix& a, const TplMatrix& b) {
    return a.Rows() == b.Rows() && a.Cols() == b.Cols();
}

// Sums term(a_i, b_i) over the elements, both read as doubles. Template models are stored as
// 64-bit floats, which makes the common case a plain loop.
template <typename Term>
double SumOfTerms(const TplMatrix& a, const TplMatrix& b, Term term) {
    double sum = 0.0;
    const std::size_t count = a.Count();
    if (a.Type() == kTplFloat64 && b.Type() == kTplFloat64) {
        const double* x = a.F64();
        const double* y = b.F64();
        for (std::size_t i = 0; i < count; ++i)
            sum += term(x[i], y[i]);
        return sum;
    }
    for (std::size_t i = 0; i < count; ++i)
        sum += term(a.Value(i), b.Value(i));
    return sum;
}

// Sums term(a_i, b_i) in eight independent lanes: without reassociation the compiler keeps one
// running sum, which is as slow as the addition's latency; separate lanes become vector lanes.
template <typename Term>
float SumOfFloatTerms(const float* a, const float* b, std::size_t n, Term term) {
    constexpr std::size_t kLanes = 8;
    float lanes[kLanes] = {};
    std::size_t i = 0;
    // With n = 10, indices 0 to 7 go one to a lane and the loop ends at i = 8; the tail loop then
    // adds 8 and 9 to lane 0. This order differs from a single running sum, so results can differ
    // slightly from the double form.
    for (; i + kLanes <= n; i += kLanes) {
        for (std::size_t lane = 0; lane < kLanes; ++lane)
            lanes[lane] += term(a[i + lane], b[i + lane]);
    }
    for (; i < n; ++i)
        lanes[0] += term(a[i], b[i]);
    float sum = 0.0f;
    for (const float lane : lanes)
        sum += lane;
    return sum;
}

}  // namespace

int CCityDistanceMeasurerImp::Compute(const TplMatrix& a, const TplMatrix& b,
                                      double& distance) const {
    if (!SameShape(a, b))
        return 1;
    distance = SumOfTerms(a, b, [](double x, double y) { return std::fabs(x - y); });
    return 0;
}

int CL2DistanceMeasurerImp::Compute(const TplMatrix& a, const TplMatrix& b,
                                    double& distance) const {
    if (!SameShape(a, b))
        return 1;
    distance = SumOfTerms(a, b, [](double x, double y) { return (x - y) * (x - y); });
    return 0;
}

int CCosineDistanceMeasurerImp::Compute(const TplMatrix& a, const TplMatrix& b,
                                        double& distance) const {
    if (!SameShape(a, b))
        return 1;
    // For the unit vectors (0.6, 0.8) and (0.8, 0.6) the dot product is 0.96, which gives 0.04;
    // identical unit vectors give 0.
    distance = 1.0 - SumOfTerms(a, b, [](double x, double y) { return x * y; });
    return 0;
}

// No size or null checks here: both pointers must hold n floats.
float CCityDistanceMeasurerImp::Compute(const float* a, const float* b, std::size_t n) const {
    return SumOfFloatTerms(a, b, n, [](float x, float y) { return std::fabs(x - y); });
}

float CL2DistanceMeasurerImp::Compute(const float* a, const float* b, std::size_t n) const {
    return SumOfFloatTerms(a, b, n, [](float x, float y) { return (x - y) * (x - y); });
}

float CCosineDistanceMeasurerImp::Compute(const float* a, const float* b, std::size_t n) const {
    return 1.0f - SumOfFloatTerms(a, b, n, [](float x, float y) { return x * y; });
}

std::unique_ptr<CDistanceMeasurer> CreateDistanceMeasurer(std::string_view name) {
    if (EqualsNoCase(name, "City"))
        return std::make_unique<CCityDistanceMeasurerImp>();
    if (EqualsNoCase(name, "L2"))
        return std::make_unique<CL2DistanceMeasurerImp>();
    if (EqualsNoCase(name, "Cos"))
        return std::make_unique<CCosineDistanceMeasurerImp>();
    // Unknown names yield nullptr, so callers must check the result before use.
    return nullptr;
}

}  // namespace lumigrab::ocr
