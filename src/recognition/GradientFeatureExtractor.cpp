#include "recognition/FeatureExtractor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace lumigrab::ocr {

namespace {

constexpr int kZones = CGradientFeatureExtractorImp::kZones;
constexpr int kDirections = CGradientFeatureExtractorImp::kDirections;

// The image in a frame of zeros, its ink brought to a mean of 200, each value rounded to a
// float (as the template was trained) and read as a double: every pixel takes part in the
// gradients of its eight neighbours. An 8-bit image, as the normalizers make, is scaled through
// a table of its 256 values, which gives each pixel the value the float arithmetic below gives.
std::vector<double> FramedIntensities(const TplMatrix& image) {
    const int h = image.Rows();
    const int w = image.Cols();
    std::vector<double> framed(static_cast<std::size_t>(h + 2) * (w + 2), 0.0);
    auto row = [&](int r) { return framed.data() + static_cast<std::size_t>(r + 1) * (w + 2) + 1; };
    if (image.Type() == kTplUInt8) {
        const std::uint8_t* pixels = image.U8();
        std::array<int, 256> histogram{};
        for (std::size_t i = 0; i < image.Count(); ++i)
            ++histogram[pixels[i]];
        // Whole numbers: the sum is exact, as a double's would be for any image.
        std::int64_t sum = 0;
        int count = 0;
        for (int v = 1; v < 256; ++v) {
            sum += static_cast<std::int64_t>(v) * histogram[v];
            count += histogram[v];
        }
        if (count == 0)
            return framed;
        const double mean = static_cast<double>(sum) / count;
        // Floats, so that the rounding to a float is not optimized away.
        std::array<float, 256> scaled{};
        for (int v = 1; v < 256; ++v)
            scaled[v] = static_cast<float>(v / mean * 200.0);
        for (int r = 0; r < h; ++r) {
            const std::uint8_t* source = pixels + static_cast<std::size_t>(r) * w;
            double* target = row(r);
            for (int c = 0; c < w; ++c)
                target[c] = scaled[source[c]];
        }
        return framed;
    }
    std::vector<float> values(image.Count());
    double sum = 0.0;
    int count = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double v = image.Value(i);
        values[i] = static_cast<float>(v);
        if (v >= 1.0) {
            sum += v;
            ++count;
        }
    }
    if (count > 0) {
        const double mean = sum / count;
        for (float& v : values) {
            if (v >= 1.0f)
                v = static_cast<float>(v / mean * 200.0);
        }
    }
    for (int r = 0; r < h; ++r)
        std::copy_n(values.data() + static_cast<std::size_t>(r) * w, w, row(r));
    return framed;
}

// The one or two zones (index and weight) that a coordinate on the zone grid falls between.
struct ZoneShare {
    int first, second;
    double firstWeight, secondWeight;
};

ZoneShare ShareOfZones(double coordinate) {
    const int i0 = std::clamp(static_cast<int>(coordinate - 0.5), 0, kZones - 1);
    const int i1 = std::min(kZones - 1, static_cast<int>(coordinate + 0.5));
    if (i0 == i1)
        return {i0, i1, 1.0, 0.0};
    return {i0, i1, i1 + 0.5 - coordinate, coordinate - (i0 + 0.5)};
}

// The sector k of the gradient's angle theta in [0, 2 pi): k * 45 degrees <= theta <
// (k + 1) * 45 degrees, read from the signs and sizes of the components instead of an arc
// tangent.
int Sector(double gx, double gy) {
    static_assert(kDirections == 8, "sectors of 45 degrees");
    // Without branches: the signs of gradients are as good as random, so branches on them
    // would be mispredicted half the time.
    const bool upper = (gy > 0) | ((gy == 0) & (gx > 0));
    // The first quadrant of the half plane: gx > 0 above the x axis, gx < 0 below it.
    const bool firstQuadrant = (upper & (gx > 0)) | (!upper & (gx < 0));
    // The second half of each quadrant, quadrant by quadrant.
    const bool secondHalf[4] = {gy >= gx, gy <= -gx, gx >= gy, gy >= -gx};
    const int quadrant = 2 * (upper ? 0 : 1) + (firstQuadrant ? 0 : 1);
    return 2 * quadrant + (secondHalf[quadrant] ? 1 : 0);
}

// A gradient's shares of its two directions.
#if defined(__GNUC__)
typedef double Shares __attribute__((vector_size(2 * sizeof(double))));
#else
struct Shares {
    double value[2];
    Shares operator/(double d) const { return {value[0] / d, value[1] / d}; }
    double operator[](int i) const { return value[i]; }
};
#endif

// Cosine and sine of every direction, direction kDirections being direction 0 again.
struct UnitVector {
    double cos, sin;
};

std::array<UnitVector, kDirections + 1> DirectionVectors() {
    std::array<UnitVector, kDirections + 1> vectors{};
    for (int k = 0; k <= kDirections; ++k) {
        const double angle = 2.0 * std::numbers::pi * k / kDirections;
        vectors[k] = {std::cos(angle), std::sin(angle)};
    }
    return vectors;
}

}  // namespace

TplMatrix CGradientFeatureExtractorImp::Extract(const TplMatrix& image, int) const {
    TplMatrix feature(kTplFloat32, 1, kZones * kZones * kDirections);
    const int h = image.Rows();
    const int w = image.Cols();
    const int zh = h / kZones;
    const int zw = w / kZones;
    if (zh == 0 || zw == 0)
        return feature;
    const std::vector<double> p = FramedIntensities(image);
    const int stride = w + 2;
    auto at = [&](int r, int c) { return p[r * stride + c]; };
    std::vector<ZoneShare> columnShares;
    columnShares.reserve(w);
    for (int c = 1; c <= w; ++c)
        columnShares.push_back(ShareOfZones((c - 1 + 0.5) / zw));
    constexpr double kStep = 2.0 * std::numbers::pi / kDirections;
    const double sinStep = std::sin(kStep);
    static const std::array<UnitVector, kDirections + 1> directions = DirectionVectors();
    float* histogram = feature.F32();

    // A row's gradients first, in a loop without branches that runs in vector registers.
    std::vector<double> rowGx(w + 1), rowGy(w + 1);
    for (int r = 1; r <= h; ++r) {
        const ZoneShare rows = ShareOfZones((r - 1 + 0.5) / zh);
        for (int c = 1; c <= w; ++c) {
            rowGy[c] = (at(r + 1, c - 1) + 2 * at(r + 1, c) + at(r + 1, c + 1)) -
                       (at(r - 1, c - 1) + 2 * at(r - 1, c) + at(r - 1, c + 1));
            rowGx[c] = (at(r - 1, c + 1) + 2 * at(r, c + 1) + at(r + 1, c + 1)) -
                       (at(r - 1, c - 1) + 2 * at(r, c - 1) + at(r + 1, c - 1));
        }
        for (int c = 1; c <= w; ++c) {
            const double gx = rowGx[c];
            const double gy = rowGy[c];
            if (gx == 0.0 && gy == 0.0)
                continue;
            // The gradient split between the directions k and k + 1 that enclose it, each
            // share g * sin(angle to the other direction) / sin(45 degrees), here as the cross
            // product of the gradient with the other direction's unit vector.
            const int k = Sector(gx, gy);
            const UnitVector& from = directions[k];
            const UnitVector& to = directions[k + 1];
            // Both shares in one division of a pair of lanes: the divider is the slowest part
            // of a pixel, and each lane divides exactly as a division of its own.
            const Shares shares =
                Shares{to.sin * gx - to.cos * gy, from.cos * gy - from.sin * gx} / sinStep;
            const int next = (k + 1) % kDirections;

            const ZoneShare& cols = columnShares[c - 1];
            const int zoneRows[2] = {rows.first, rows.second};
            const double rowWeights[2] = {rows.firstWeight, rows.secondWeight};
            const int zoneCols[2] = {cols.first, cols.second};
            const double colWeights[2] = {cols.firstWeight, cols.secondWeight};
            for (int i = 0; i < 2; ++i) {
                if (rowWeights[i] == 0.0)
                    continue;
                for (int j = 0; j < 2; ++j) {
                    if (colWeights[j] == 0.0)
                        continue;
                    const double weight = rowWeights[i] * colWeights[j];
                    float* bins = histogram + (zoneRows[i] * kZones + zoneCols[j]) * kDirections;
                    bins[k] += static_cast<float>(weight * shares[0]);
                    bins[next] += static_cast<float>(weight * shares[1]);
                }
            }
        }
    }
    return feature;
}

}  // namespace lumigrab::ocr
