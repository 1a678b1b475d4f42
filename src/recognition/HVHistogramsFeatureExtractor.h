// Spectra of the ink's projections: the column sums and the row sums of the character image,
// each zero-padded to a power of two and transformed by an unscaled forward DFT.
//
// Thread rule: reentrant.
#pragma once

#include "recognition/FeatureExtractor.h"
#include "recognition/OcrComplex.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumigrab::ocr {

class CHVHistogramsFeatureExtractorImp final : public CFeatureExtractor {
public:
    // "HVH" and "HVH0" (any case) keep the complex spectra, any other name their magnitudes.
    explicit CHVHistogramsFeatureExtractorImp(std::string_view name) : name_(name) {}
    // For a H x W image, E and D the powers of two not below W and H: the complex names give
    // 2 x (E + D) floats (real parts, then imaginary parts), the others 1 x (E + D) magnitudes;
    // the column spectrum comes first.
    TplMatrix Extract(const TplMatrix& image, int unused = 0) const override;

private:
    std::string name_;
};

// In-place radix-2 forward DFT without scaling, X_k = sum_n x_n e^(-2 pi i k n / N);
// the size must be a power of two.
void ForwardDft(std::vector<CComplex<float>>& data);

}  // namespace lumigrab::ocr
