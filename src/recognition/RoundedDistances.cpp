/*
 * Computes, for one query, the integer sums of squared differences to every class mean in a
 * blocked table, using a plain loop or one of two x86 vector kernels that are meant to give the
 * same sums. BlockedMeans lays out the means once and QueryPairs packs each query.
 * RoundedSquaredDistances then runs the kernel the caller names. FastestKernel probes the
 * processor once and keeps its answer. The vector kernels are built only for x86-64 with a
 * GCC-compatible compiler, each marked with its own target, so the rest of the file needs no AVX
 * flags.
 */
#include "recognition/RoundedDistances.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define LUMIGRAB_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace lumigrab::ocr {

namespace {

// One pair of a block holds two int8 values for each of the 16 classes: 32 bytes, which is one
// 256-bit load or two 128-bit loads.
constexpr std::size_t kPairBytes = 2 * kRoundedBlock;

// The plain kernel splits each query pair into its two signed 16-bit halves and adds both squared
// differences per class.
void SumsPortable(const std::int32_t* queryPairs, const std::int8_t* blockedMeans,
                  std::size_t blocks, std::size_t pairs, std::int32_t* sums) {
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::int8_t* block = blockedMeans + b * pairs * kPairBytes;
        std::int32_t* blockSums = sums + b * kRoundedBlock;
        for (std::size_t c = 0; c < kRoundedBlock; ++c)
            blockSums[c] = 0;
        for (std::size_t p = 0; p < pairs; ++p) {
            // The casts bring back the sign: a query value of -3 is stored as 0xFFFD in the low
            // half, and int16_t reads it back as -3.
            const auto low = static_cast<std::int16_t>(queryPairs[p] & 0xFFFF);
            const auto high = static_cast<std::int16_t>((queryPairs[p] >> 16) & 0xFFFF);
            const std::int8_t* means = block + p * kPairBytes;
            for (std::size_t c = 0; c < kRoundedBlock; ++c) {
                const std::int32_t first = low - means[2 * c];
                const std::int32_t second = high - means[2 * c + 1];
                blockSums[c] += first * first + second * second;
            }
        }
    }
}

#ifdef LUMIGRAB_X86_KERNELS
// Each pair's 32 bytes widen into two vectors of 16 int16 (classes 0-7 and 8-15). The broadcast
// query repeats (low, high), so each lane subtracts its own dimension, and madd adds a class's two
// squared differences into one int32 lane.
__attribute__((target("avx2"))) void SumsAvx2(const std::int32_t* queryPairs,
                                              const std::int8_t* blockedMeans, std::size_t blocks,
                                              std::size_t pairs, std::int32_t* sums) {
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::int8_t* block = blockedMeans + b * pairs * kPairBytes;
        __m256i first = _mm256_setzero_si256();
        __m256i second = _mm256_setzero_si256();
        for (std::size_t p = 0; p < pairs; ++p) {
            const __m256i query = _mm256_set1_epi32(queryPairs[p]);
            const auto* means = reinterpret_cast<const __m128i*>(block + p * kPairBytes);
            const __m256i d0 =
                _mm256_sub_epi16(query, _mm256_cvtepi8_epi16(_mm_loadu_si128(means)));
            const __m256i d1 =
                _mm256_sub_epi16(query, _mm256_cvtepi8_epi16(_mm_loadu_si128(means + 1)));
            first = _mm256_add_epi32(first, _mm256_madd_epi16(d0, d0));
            second = _mm256_add_epi32(second, _mm256_madd_epi16(d1, d1));
        }
        // The two halves are stored in order at sums[16b..16b+7] and sums[16b+8..16b+15], the same
        // layout the plain kernel writes.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + b * kRoundedBlock), first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + b * kRoundedBlock + 8), second);
    }
}

// The same work with one 512-bit vector: all 32 bytes widen to 32 int16 at once, and a single madd
// gives all 16 classes' sums. The 16-bit subtract, widen and madd need avx512bw.
__attribute__((target("avx512f,avx512bw"))) void SumsAvx512(const std::int32_t* queryPairs,
                                                            const std::int8_t* blockedMeans,
                                                            std::size_t blocks, std::size_t pairs,
                                                            std::int32_t* sums) {
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::int8_t* block = blockedMeans + b * pairs * kPairBytes;
        __m512i sum = _mm512_setzero_si512();
        for (std::size_t p = 0; p < pairs; ++p) {
            const __m256i bytes =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + p * kPairBytes));
            const __m512i d =
                _mm512_sub_epi16(_mm512_set1_epi32(queryPairs[p]), _mm512_cvtepi8_epi16(bytes));
            sum = _mm512_add_epi32(sum, _mm512_madd_epi16(d, d));
        }
        _mm512_storeu_si512(sums + b * kRoundedBlock, sum);
    }
}
#endif

}  // namespace

// In builds without the x86 kernels, Avx2 and Avx512 fall to the default case and report false.
bool KernelRuns(RoundedKernel kernel) {
    switch (kernel) {
        case RoundedKernel::Portable:
            return true;
#ifdef LUMIGRAB_X86_KERNELS
        case RoundedKernel::Avx2:
            return __builtin_cpu_supports("avx2");
        case RoundedKernel::Avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#endif
        default:
            return false;
    }
}

RoundedKernel FastestKernel() {
    // The lambda runs once, in a static initializer that is thread-safe. It tries Avx512 first,
    // then Avx2.
    static const RoundedKernel fastest = [] {
        for (const RoundedKernel kernel : {RoundedKernel::Avx512, RoundedKernel::Avx2}) {
            if (KernelRuns(kernel))
                return kernel;
        }
        return RoundedKernel::Portable;
    }();
    return fastest;
}

std::vector<std::int8_t> BlockedMeans(const std::int8_t* means, std::size_t classes,
                                      std::size_t dims) {
    // Counts round up: 40 classes of 7 dims give 3 blocks of 4 pairs, a table of 3*4*32 = 384
    // bytes. The padding classes and the eighth dimension stay zero.
    const std::size_t blocks = (classes + kRoundedBlock - 1) / kRoundedBlock;
    const std::size_t pairs = (dims + 1) / 2;
    std::vector<std::int8_t> blocked(blocks * pairs * kPairBytes, 0);
    for (std::size_t i = 0; i < classes; ++i) {
        // Class i goes to block i/16 at byte lane 2*(i%16), and dimension j to pair j/2, in the
        // second byte when j is odd. Class 17, dim 3 lands at byte 1*32 + 2 + 1 = 35 of block 1.
        std::int8_t* block = blocked.data() + (i / kRoundedBlock) * pairs * kPairBytes;
        const std::size_t lane = 2 * (i % kRoundedBlock);
        for (std::size_t j = 0; j < dims; ++j)
            block[(j / 2) * kPairBytes + lane + j % 2] = means[i * dims + j];
    }
    return blocked;
}

std::vector<std::int32_t> QueryPairs(const std::int16_t* query, std::size_t dims) {
    std::vector<std::int32_t> pairs((dims + 1) / 2, 0);
    for (std::size_t j = 0; j < dims; ++j) {
        // Going through uint16 keeps a negative value's sign bits out of the other half: -1
        // becomes 0x0000FFFF, not 0xFFFFFFFF.
        const auto bits = static_cast<std::uint32_t>(static_cast<std::uint16_t>(query[j]));
        pairs[j / 2] = static_cast<std::int32_t>(static_cast<std::uint32_t>(pairs[j / 2]) |
                                                 (j % 2 == 0 ? bits : bits << 16));
    }
    return pairs;
}

// This function does not ask KernelRuns. In builds without the x86 kernels, every kernel value
// ends in the plain loop. `sums` must hold 16 * blocks values.
void RoundedSquaredDistances(RoundedKernel kernel, const std::int32_t* queryPairs,
                             const std::int8_t* blockedMeans, std::size_t blocks, std::size_t pairs,
                             std::int32_t* sums) {
#ifdef LUMIGRAB_X86_KERNELS
    if (kernel == RoundedKernel::Avx512)
        return SumsAvx512(queryPairs, blockedMeans, blocks, pairs, sums);
    if (kernel == RoundedKernel::Avx2)
        return SumsAvx2(queryPairs, blockedMeans, blocks, pairs, sums);
#endif
    SumsPortable(queryPairs, blockedMeans, blocks, pairs, sums);
}

}  // namespace lumigrab::ocr
