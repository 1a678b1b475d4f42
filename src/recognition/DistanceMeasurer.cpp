#include "recognition/DistanceMeasurer.h"

#include "recognition/OcrNames.h"

#include <cmath>

namespace lumigrab::ocr {

namespace {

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
    distance = 1.0 - SumOfTerms(a, b, [](double x, double y) { return x * y; });
    return 0;
}

std::unique_ptr<CDistanceMeasurer> CreateDistanceMeasurer(std::string_view name) {
    if (EqualsNoCase(name, "City"))
        return std::make_unique<CCityDistanceMeasurerImp>();
    if (EqualsNoCase(name, "L2"))
        return std::make_unique<CL2DistanceMeasurerImp>();
    if (EqualsNoCase(name, "Cos"))
        return std::make_unique<CCosineDistanceMeasurerImp>();
    return nullptr;
}

}  // namespace lumigrab::ocr
