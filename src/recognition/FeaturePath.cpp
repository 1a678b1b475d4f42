/*
 * Turns an 8-bit character image into the vector a template compares. It runs the normalizer, the
 * extractor, the optional transform and the optional unit scaling, in that order. Project applies
 * the transform, grouping its rows by four for DotProducts4 and summing each row exactly as
 * DotProduct does. Vector needs Complete() to be true, and Clear empties the path so that it is
 * false again.
 */
#include "recognition/FeaturePath.h"

#include "recognition/DotProduct.h"

#include "imaging/CpuClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumigrab::ocr {

namespace {

// The k x d matrix `t` times the vector `x`.
LUMIGRAB_BUILD_FOR_AVX2_SAME_ROUNDING
void Project(const double* t, const double* x, int k, int d, double* projected) {
    // The matrix is row-major: row i starts i * d values into t, an offset computed in size_t so
    // that large matrices do not overflow int.
    const auto row = [&](int i) { return t + static_cast<std::size_t>(i) * d; };
    int i = 0;
    // With k = 10, rows 0-3 and 4-7 go through DotProducts4 and rows 8 and 9 through DotProduct.
    // Both sum alike, so the grouping changes no value.
    for (; i + 4 <= k; i += 4) {
        const double* const rows[4] = {row(i), row(i + 1), row(i + 2), row(i + 3)};
        DotProducts4(rows, x, d, projected + i);
    }
    for (; i < k; ++i)
        projected[i] = DotProduct(row(i), x, d);
}

}  // namespace

bool HasInk(const std::uint8_t* pixels, int width, int height) {
    if (pixels == nullptr || width <= 0 || height <= 0)
        return false;
    // The product is taken in size_t, so a large width * height cannot overflow int.
    const std::size_t count = static_cast<std::size_t>(width) * height;
    return std::any_of(pixels, pixels + count, [](std::uint8_t v) { return v != 0; });
}

std::optional<TplMatrix> FeaturePath::Vector(const std::uint8_t* pixels, int width,
                                             int height) const {
    if (!Complete())
        return std::nullopt;
    // Rows are the height; pixels must hold width * height bytes, row after row with no padding.
    TplMatrix image(kTplUInt8, height, width);
    std::memcpy(image.U8(), pixels, image.Count());
    TplMatrix feature = extractor->Extract(normalizer->Normalize(image), 0).ToFloat64();
    if (transform) {
        const int k = transform->Rows();
        const int d = transform->Cols();
        // A feature that cannot be laid out as d x 1, where d is the transform's column count,
        // gives no vector.
        if (!feature.Reshape(d, 1))
            return std::nullopt;
        TplMatrix projected(kTplFloat64, k, 1);
        Project(transform->F64(), feature.F64(), k, d, projected.F64());
        feature = std::move(projected);
    }
    if (unitLength) {
        double squares = 0.0;
        for (std::size_t i = 0; i < feature.Count(); ++i)
            squares += feature.F64()[i] * feature.F64()[i];
        const double length = std::sqrt(squares);
        // An all-zero or near-zero vector is left as it is instead of being divided by about zero.
        // (3, 4) has length 5 and becomes (0.6, 0.8).
        if (length > 1e-9) {
            for (std::size_t i = 0; i < feature.Count(); ++i)
                feature.F64()[i] /= length;
        }
    }
    return feature;
}

void FeaturePath::Clear() {
    // Afterwards Complete() is false, so Vector returns none until the normalizer, extractor and
    // distance are set again.
    normalizer.reset();
    extractor.reset();
    distance.reset();
    transform.reset();
    unitLength = false;
}

}  // namespace lumigrab::ocr
