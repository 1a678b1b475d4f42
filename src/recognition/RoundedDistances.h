// The arithmetic of the classifier's coarse stage: squared distances between a query and many
// class means, both rounded to whole steps, summed exactly in integers.
//
// The means are stored in blocks of 16 classes and pairs of dimensions: for each pair, the 16
// classes' two bytes side by side. Each pair of a block then takes three vector operations for
// all 16 classes (widen, subtract, multiply and add pairwise), and no class's sum has to be
// gathered from the lanes of a vector.
//
// Thread rule: reentrant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumigrab::ocr {

inline constexpr std::size_t kRoundedBlock = 16;
// Query values are kept within this bound, and the means within 127, so that with at most
// kMostRoundedPairs pairs a class's sum fits 32 bits: 2 * 512 * (1024 + 127)^2 < 2^31.
inline constexpr int kMostRoundedQuery = 1024;
inline constexpr std::size_t kMostRoundedPairs = 512;

// Ways to sum: plain C++, and the vector units of x86-64 processors.
enum class RoundedKernel { Portable, Avx2, Avx512 };

// True when this build and processor can run the kernel.
bool KernelRuns(RoundedKernel kernel);
// The fastest kernel that runs.
RoundedKernel FastestKernel();

// The blocked table of `classes` means of `dims` values each (one after another), padded with
// zeros to whole blocks and pairs.
std::vector<std::int8_t> BlockedMeans(const std::int8_t* means, std::size_t classes,
                                      std::size_t dims);
// The query's pairs as the kernels read them: value 2p in the low half of element p, value
// 2p + 1 in the high half (a missing last value is zero).
std::vector<std::int32_t> QueryPairs(const std::int16_t* query, std::size_t dims);

// For each of `blocks` blocks of `pairs` pairs, the 16 classes' sums of squared differences to
// the query, into sums[16 * block + class]. Every kernel gives the same sums.
void RoundedSquaredDistances(RoundedKernel kernel, const std::int32_t* queryPairs,
                             const std::int8_t* blockedMeans, std::size_t blocks, std::size_t pairs,
                             std::int32_t* sums);

}  // namespace lumigrab::ocr
