/*
 * Turns a character image into frequency features. Each column and each row is summed into a
 * zero-padded complex vector, each vector goes through the in-place radix-2 transform, and the
 * column spectrum is placed before the row spectrum. The name given at construction decides
 * whether real and imaginary parts or magnitudes come out.
 */
#include "recognition/HVHistogramsFeatureExtractor.h"

#include "recognition/OcrNames.h"

#include <numbers>
#include <utility>

namespace lumigrab::ocr {

namespace {

// Doubles from 1, so n of 0 or 1 gives 1 and n = 5 gives 8.
std::size_t PowerOfTwoNotBelow(int n) {
    std::size_t size = 1;
    while (size < static_cast<std::size_t>(n))
        size <<= 1;
    return size;
}

}  // namespace

void ForwardDft(std::vector<CComplex<float>>& data) {
    const std::size_t n = data.size();
    // Bit-reversal permutation: j is i's bit-reversed counter, advanced by adding one from the top
    // bit down. For n = 8, i = 3 (011) pairs with j = 6 (110), and swapping only when i < j
    // exchanges each pair once.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }
    // Each stage merges blocks of size half into blocks of 2 * half. The twiddle starts at 1 per
    // block and is multiplied by e^(-i pi / half) at each k.
    for (std::size_t half = 1; half < n; half <<= 1) {
        const double angle = std::numbers::pi / static_cast<double>(half);
        const CComplex<float> step{static_cast<float>(std::cos(angle)),
                                   static_cast<float>(-std::sin(angle))};
        for (std::size_t start = 0; start < n; start += 2 * half) {
            CComplex<float> twiddle{1.0f, 0.0f};
            for (std::size_t k = start; k < start + half; ++k) {
                const CComplex<float> odd = twiddle * data[k + half];
                data[k + half] = data[k] - odd;
                data[k] += odd;
                twiddle *= step;
            }
        }
    }
}

TplMatrix CHVHistogramsFeatureExtractorImp::Extract(const TplMatrix& image, int) const {
    const int h = image.Rows();
    const int w = image.Cols();
    std::vector<CComplex<float>> columns(PowerOfTwoNotBelow(w));
    std::vector<CComplex<float>> rows(PowerOfTwoNotBelow(h));
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            // Pixel (r, c) is read row-major at r * w + c, and padding entries beyond w or h stay
            // zero.
            const float v = static_cast<float>(image.Value(static_cast<std::size_t>(r) * w + c));
            columns[c].re += v;
            rows[r].re += v;
        }
    }
    ForwardDft(columns);
    ForwardDft(rows);
    std::vector<CComplex<float>> spectrum = std::move(columns);
    spectrum.insert(spectrum.end(), rows.begin(), rows.end());

    const int length = static_cast<int>(spectrum.size());
    if (EqualsNoCase(name_, "HVH") || EqualsNoCase(name_, "HVH0")) {
        // Row 0 holds the real parts and row 1, from offset length, the imaginary parts. An 8 x 5
        // image gives 8 + 8 = 16, a 2 x 16 matrix, and an empty image still gives length 2 of
        // zeros.
        TplMatrix feature(kTplFloat32, 2, length);
        for (int i = 0; i < length; ++i) {
            feature.F32()[i] = spectrum[i].re;
            feature.F32()[length + i] = spectrum[i].im;
        }
        return feature;
    }
    TplMatrix feature(kTplFloat32, 1, length);
    for (int i = 0; i < length; ++i)
        feature.F32()[i] = spectrum[i].Magnitude();
    return feature;
}

}  // namespace lumigrab::ocr
