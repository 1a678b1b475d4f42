// The complex number of the frequency and Gabor features: two values of T (float in practice),
// kept as a plain pair so feature code stays close to its formulas.
//
// Thread rule: a value type.
#pragma once

#include <cmath>

namespace lumigrab::ocr {

template <typename T>
struct CComplex {
    T re{};
    T im{};

    constexpr CComplex operator+(const CComplex& o) const { return {re + o.re, im + o.im}; }
    constexpr CComplex operator-(const CComplex& o) const { return {re - o.re, im - o.im}; }
    constexpr CComplex operator*(const CComplex& o) const {
        return {re * o.re - im * o.im, re * o.im + im * o.re};
    }
    constexpr CComplex& operator+=(const CComplex& o) { return *this = *this + o; }
    constexpr CComplex& operator*=(const CComplex& o) { return *this = *this * o; }
    T Magnitude() const { return std::sqrt(re * re + im * im); }
    // The unit number at `angle` radians: cos(angle) + i sin(angle).
    static CComplex Polar(T angle) { return {std::cos(angle), std::sin(angle)}; }
};

}  // namespace lumigrab::ocr
