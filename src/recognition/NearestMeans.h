// The coarse stage of the character classifier: the class means nearest to a feature vector.
//
// Thread rule: Nearest from several threads at once on a table no longer changed.
#pragma once

#include "recognition/DistanceMeasurer.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace lumigrab::ocr {

class NearestMeanTable {
public:
    NearestMeanTable() = default;
    // `means` holds the classes' means one after another, `dims` floats each.
    NearestMeanTable(std::vector<float> means, std::size_t dims);

    std::size_t Classes() const { return dims_ == 0 ? 0 : means_.size() / dims_; }

    // The `wanted` means nearest to `vector` (`dims` floats) under `measure`, as (distance,
    // class) pairs, nearest first and equal distances in class order: exactly the first
    // `wanted` of every class's float distance sorted.
    //
    // The float table (half a kilobyte per class) does not stay in the processor's cache, so
    // under L2 the classes are first ranked on means rounded to bytes (a quarter of the size),
    // and only the classes whose rounded distance leaves them a chance are compared exactly.
    std::vector<std::pair<double, std::size_t>> Nearest(const CDistanceMeasurer& measure,
                                                        const float* vector,
                                                        std::size_t wanted) const;

private:
    // Every class compared exactly.
    std::vector<std::pair<double, std::size_t>> NearestOfAll(const CDistanceMeasurer& measure,
                                                             const float* vector,
                                                             std::size_t wanted) const;
    std::vector<std::pair<double, std::size_t>> NearestUnderL2(const CDistanceMeasurer& measure,
                                                               const float* vector,
                                                               std::size_t wanted) const;

    std::vector<float> means_;
    std::size_t dims_ = 0;
    // The means as multiples of step_, one byte each, in the blocks of RoundedDistances.h;
    // and the farthest any class's rounded mean lies from its float mean (Euclidean). Empty
    // when the means are all zero or not finite.
    std::vector<std::int8_t> rounded_;
    double step_ = 0.0;
    double roundingError_ = 0.0;
};

}  // namespace lumigrab::ocr
