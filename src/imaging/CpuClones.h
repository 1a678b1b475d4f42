// Building a hot loop once per processor generation: the compiler emits an AVX-512, an AVX2
// and a baseline copy of the function and the loader picks the best one the processor runs.
// Sanitizer builds and other compilers get the one baseline copy.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define LUMIGRAB_BUILD_FOR_EACH_CPU \
    __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
// Floating-point loops whose results must not depend on the processor: AVX2 without FMA,
// since a fused multiply-add rounds once where the baseline copy rounds twice.
#define LUMIGRAB_BUILD_FOR_AVX2_SAME_ROUNDING __attribute__((target_clones("avx2", "default")))
#else
#define LUMIGRAB_BUILD_FOR_EACH_CPU
#define LUMIGRAB_BUILD_FOR_AVX2_SAME_ROUNDING
#endif
