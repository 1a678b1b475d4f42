#include "recognition/FeatureExtractor.h"

#include "recognition/OcrNames.h"

namespace lumigrab::ocr {

TplMatrix CFeatureExtractor::Extract(const TplMatrix& image, int) const {
    return image;
}

std::unique_ptr<CFeatureExtractor> CreateFeatureExtractor(std::string_view name) {
    std::unique_ptr<CFeatureExtractor> extractor;
    if (EqualsNoCase(name, "None"))
        extractor = std::make_unique<CFeatureExtractor>();
    if (StartsWithNoCase(name, "GRA"))
        extractor = std::make_unique<CGradientFeatureExtractorImp>();
    return extractor;
}

}  // namespace lumigrab::ocr
