#include "recognition/FeatureExtractor.h"

#include <algorithm>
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

}  // namespace

TplMatrix CGradientFeatureExtractorImp::Extract(const TplMatrix& image, int) const {
    TplMatrix feature(kTplFloat32, 1, kZones * kZones * kDirections);
    const int h = image.Rows();
    const int w = image.Cols();
    const int zh = h / kZones;
    const int zw = w / kZones;
    if (zh == 0 || zw == 0)
        return feature;
    const std::vector<float> p = FramedIntensities(image);
    const int stride = w + 2;
    auto at = [&](int r, int c) { return static_cast<double>(p[r * stride + c]); };
    constexpr double kStep = 2.0 * std::numbers::pi / kDirections;
    const double sinStep = std::sin(kStep);
    float* histogram = feature.F32();

    for (int r = 1; r <= h; ++r) {
        const ZoneShare rows = ShareOfZones((r - 1 + 0.5) / zh);
        for (int c = 1; c <= w; ++c) {
            const double gy = (at(r + 1, c - 1) + 2 * at(r + 1, c) + at(r + 1, c + 1)) -
                              (at(r - 1, c - 1) + 2 * at(r - 1, c) + at(r - 1, c + 1));
            const double gx = (at(r - 1, c + 1) + 2 * at(r, c + 1) + at(r + 1, c + 1)) -
                              (at(r - 1, c - 1) + 2 * at(r, c - 1) + at(r + 1, c - 1));
            const double g = std::sqrt(gx * gx + gy * gy);
            if (g == 0.0)
                continue;
            double theta = std::atan2(gy, gx);
            if (theta < 0)
                theta += 2.0 * std::numbers::pi;
            const int k = std::min(static_cast<int>(theta / kStep), kDirections - 1);
            const double t = kStep * (k + 1) - theta;
            const double shareK = g * std::sin(t) / sinStep;
            const double shareNext = g * std::sin(kStep - t) / sinStep;
            const int next = (k + 1) % kDirections;

            const ZoneShare cols = ShareOfZones((c - 1 + 0.5) / zw);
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
