#include "recognition/FeatureExtractor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace lumigrab::ocr {

namespace {

constexpr int kZones = CGradientFeatureExtractorImp::kZones;
constexpr int kDirections = CGradientFeatureExtractorImp::kDirections;

// The image in a frame of zeros, its ink brought to a mean of 200.
std::vector<float> FramedIntensities(const TplMatrix& image) {
    const int h = image.Rows();
    const int w = image.Cols();
    std::vector<float> framed(static_cast<std::size_t>(h + 2) * (w + 2), 0.0f);
    double sum = 0.0;
    int count = 0;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const double v = image.Value(static_cast<std::size_t>(r) * w + c);
            framed[static_cast<std::size_t>(r + 1) * (w + 2) + c + 1] = static_cast<float>(v);
            if (v >= 1.0) {
                sum += v;
                ++count;
            }
        }
    }
    if (count > 0) {
        const double mean = sum / count;
        for (float& v : framed) {
            if (v >= 1.0f)
                v = static_cast<float>(v / mean * 200.0);
        }
    }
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
    if (gy > 0 || (gy == 0 && gx > 0)) {
        if (gx > 0)
            return gy < gx ? 0 : 1;
        return gy > -gx ? 2 : 3;
    }
    if (gx < 0)
        return -gy < -gx ? 4 : 5;
    return -gy > gx ? 6 : 7;
}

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
    // Read as doubles once: every pixel takes part in the gradients of its eight neighbours.
    const std::vector<float> intensities = FramedIntensities(image);
    const std::vector<double> p(intensities.begin(), intensities.end());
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
            const double shareK = (to.sin * gx - to.cos * gy) / sinStep;
            const double shareNext = (from.cos * gy - from.sin * gx) / sinStep;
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
                    bins[k] += static_cast<float>(weight * shareK);
                    bins[next] += static_cast<float>(weight * shareNext);
                }
            }
        }
    }
    return feature;
}

}  // namespace lumigrab::ocr
