// The dot product of two double vectors, summed in four independent lanes: a single running
// sum waits for every addition, separate lanes let the compiler use vector registers. The
// order of the additions differs from a plain loop only in the last bits.
//
// Thread rule: reentrant.
#pragma once

#include <cstddef>

namespace lumigrab::ocr {

// Sum of a[i] * b[i] for i < n, in four lanes.
inline double DotProduct(const double* a, const double* b, std::size_t n) {
    double lanes[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        lanes[0] += a[i] * b[i];
        lanes[1] += a[i + 1] * b[i + 1];
        lanes[2] += a[i + 2] * b[i + 2];
        lanes[3] += a[i + 3] * b[i + 3];
    }
    for (; i < n; ++i)
        lanes[0] += a[i] * b[i];
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

}  // namespace lumigrab::ocr
