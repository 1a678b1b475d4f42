// The dot product of two double vectors, summed in four independent lanes: a single running
// sum waits for every addition, separate lanes let the compiler use vector registers. The
// order of the additions differs from a plain loop only in the last bits.
//
// Thread rule: reentrant.
#pragma once

#include <cstddef>
#include <cstring>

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

// The dot products of the four vectors rows[0] to rows[3] with b, into out, each summed exactly
// as DotProduct sums it. One dot product's lanes wait for their own additions; four side by
// side keep the processor's adders busy. Each one's four lanes are one vector of four doubles,
// multiplied and added lane by lane as DotProduct adds them.
inline void DotProducts4(const double* const rows[4], const double* b, std::size_t n, double* out) {
#if defined(__GNUC__)
    typedef double Lanes __attribute__((vector_size(4 * sizeof(double))));
    Lanes lanes[4] = {};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        Lanes x;
        std::memcpy(&x, b + i, sizeof x);
        for (int r = 0; r < 4; ++r) {
            Lanes a;
            std::memcpy(&a, rows[r] + i, sizeof a);
            lanes[r] += a * x;
        }
    }
    for (; i < n; ++i) {
        for (int r = 0; r < 4; ++r)
            lanes[r][0] += rows[r][i] * b[i];
    }
    for (int r = 0; r < 4; ++r)
        out[r] = (lanes[r][0] + lanes[r][1]) + (lanes[r][2] + lanes[r][3]);
#else
    for (int r = 0; r < 4; ++r)
        out[r] = DotProduct(rows[r], b, n);
#endif
}

}  // namespace lumigrab::ocr
