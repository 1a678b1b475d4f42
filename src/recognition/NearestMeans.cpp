#include "recognition/NearestMeans.h"

#include "recognition/RoundedDistances.h"

#include "imaging/CpuClones.h"

#include <algorithm>
#include <cmath>

namespace lumigrab::ocr {

namespace {

// Relative slack for the float sums of the exact distances, whose rounding stays below a
// millionth of the distance; a class is passed over only when far beyond it.
constexpr double kFloatSlack = 1e-4;

// Rounds each of `count` values to the nearest whole number of steps (ties to even, as
// std::nearbyint does), within -limit and limit, into `steps`; answers the Euclidean distance
// between the values and their roundings. Built for AVX2 so that the rounding is one
// instruction instead of a call.
LUMIGRAB_BUILD_FOR_AVX2_SAME_ROUNDING
double RoundToSteps(const float* values, std::size_t count, double step, double limit,
                    std::int16_t* steps) {
    const double perStep = 1.0 / step;
    double error = 0.0;
    for (std::size_t j = 0; j < count; ++j) {
        const double rounded = std::clamp(std::nearbyint(values[j] * perStep), -limit, limit);
        steps[j] = static_cast<std::int16_t>(rounded);
        error += (values[j] - rounded * step) * (values[j] - rounded * step);
    }
    return std::sqrt(error);
}

// The first `wanted` of `candidates` in (distance, class) order.
std::vector<std::pair<double, std::size_t>> FirstInOrder(
    std::vector<std::pair<double, std::size_t>> candidates, std::size_t wanted) {
    wanted = std::min(wanted, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + wanted, candidates.end());
    candidates.resize(wanted);
    return candidates;
}

}  // namespace

NearestMeanTable::NearestMeanTable(std::vector<float> means, std::size_t dims)
    : means_(std::move(means)), dims_(dims) {
    if (dims_ == 0 || dims_ > 2 * kMostRoundedPairs)
        return;
    double largest = 0.0;
    for (const float value : means_) {
        if (!std::isfinite(value))
            return;
        largest = std::max(largest, std::fabs(static_cast<double>(value)));
    }
    if (largest == 0.0)
        return;
    step_ = largest / 127.0;
    // Any rounding does, since the error it leaves is measured.
    std::vector<std::int8_t> rounded(means_.size());
    std::vector<std::int16_t> steps(dims_);
    for (std::size_t i = 0; i < Classes(); ++i) {
        const double error =
            RoundToSteps(means_.data() + i * dims_, dims_, step_, 127.0, steps.data());
        std::copy(steps.begin(), steps.end(), rounded.begin() + i * dims_);
        roundingError_ = std::max(roundingError_, error);
    }
    rounded_ = BlockedMeans(rounded.data(), Classes(), dims_);
}

std::vector<std::pair<double, std::size_t>> NearestMeanTable::Nearest(
    const CDistanceMeasurer& measure, const float* vector, std::size_t wanted) const {
    wanted = std::min(wanted, Classes());
    if (wanted == 0)
        return {};
    const bool finite =
        std::all_of(vector, vector + dims_, [](float value) { return std::isfinite(value); });
    if (rounded_.empty() || !finite ||
        dynamic_cast<const CL2DistanceMeasurerImp*>(&measure) == nullptr)
        return NearestOfAll(measure, vector, wanted);
    return NearestUnderL2(measure, vector, wanted);
}

std::vector<std::pair<double, std::size_t>> NearestMeanTable::NearestOfAll(
    const CDistanceMeasurer& measure, const float* vector, std::size_t wanted) const {
    std::vector<std::pair<double, std::size_t>> all(Classes());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = {measure.Compute(means_.data() + i * dims_, vector, dims_), i};
    return FirstInOrder(std::move(all), wanted);
}

std::vector<std::pair<double, std::size_t>> NearestMeanTable::NearestUnderL2(
    const CDistanceMeasurer& measure, const float* vector, std::size_t wanted) const {
    const std::size_t classes = Classes();
    // The vector in the same steps, and how far that rounding moved it.
    std::vector<std::int16_t> query(dims_);
    const double queryError = RoundToSteps(vector, dims_, step_, kMostRoundedQuery, query.data());

    const std::size_t blocks = (classes + kRoundedBlock - 1) / kRoundedBlock;
    // Kept from call to call: the kernel writes every sum.
    thread_local std::vector<std::int32_t> sums;
    sums.resize(blocks * kRoundedBlock);
    RoundedSquaredDistances(FastestKernel(), QueryPairs(query.data(), dims_).data(),
                            rounded_.data(), blocks, (dims_ + 1) / 2, sums.data());
    // The least sum of each block's classes: most blocks hold none near enough and are passed
    // over whole below.
    auto blockEnd = [&](std::size_t b) { return std::min(classes, (b + 1) * kRoundedBlock); };
    std::vector<std::int32_t> blockLeast(blocks);
    for (std::size_t b = 0; b < blocks; ++b)
        blockLeast[b] =
            *std::min_element(sums.begin() + b * kRoundedBlock, sums.begin() + blockEnd(b));
    // The classes nearest when rounded, in a max-heap.
    std::vector<std::pair<std::int32_t, std::size_t>> nearestRounded;
    nearestRounded.reserve(wanted);
    for (std::size_t b = 0; b < blocks; ++b) {
        if (nearestRounded.size() == wanted && blockLeast[b] >= nearestRounded.front().first)
            continue;
        for (std::size_t i = b * kRoundedBlock; i < blockEnd(b); ++i) {
            if (nearestRounded.size() < wanted) {
                nearestRounded.emplace_back(sums[i], i);
                std::push_heap(nearestRounded.begin(), nearestRounded.end());
            } else if (sums[i] < nearestRounded.front().first) {
                std::pop_heap(nearestRounded.begin(), nearestRounded.end());
                nearestRounded.back() = {sums[i], i};
                std::push_heap(nearestRounded.begin(), nearestRounded.end());
            }
        }
    }

    // Those classes, compared exactly, bound the distance of the wanted ones from above.
    double bound = 0.0;
    for (const auto& [sum, i] : nearestRounded)
        bound = std::max<double>(bound, measure.Compute(means_.data() + i * dims_, vector, dims_));
    // By the triangle inequality a class's exact distance is at least its rounded one less
    // both roundings; a class whose rounded distance exceeds this many steps squared is
    // farther than `bound` and cannot be among the wanted.
    const double reach =
        (std::sqrt(bound * (1.0 + kFloatSlack)) + queryError + roundingError_) / step_;
    // Sums are whole numbers: compared with the whole part, they are compared without a
    // conversion per class.
    constexpr double kLargestSum = 2147483647.0;
    const std::int32_t mostSteps = reach * reach < kLargestSum
                                       ? static_cast<std::int32_t>(std::floor(reach * reach))
                                       : static_cast<std::int32_t>(kLargestSum);

    std::vector<std::pair<double, std::size_t>> candidates;
    for (std::size_t b = 0; b < blocks; ++b) {
        if (blockLeast[b] > mostSteps)
            continue;
        for (std::size_t i = b * kRoundedBlock; i < blockEnd(b); ++i) {
            if (sums[i] <= mostSteps)
                candidates.emplace_back(measure.Compute(means_.data() + i * dims_, vector, dims_),
                                        i);
        }
    }
    return FirstInOrder(std::move(candidates), wanted);
}

}  // namespace lumigrab::ocr
