/*
 * Builds feature extractors by name from a fixed table of name tests, each paired with a maker
 * that receives the whole name. The base extractor's Extract is the identity. Makers built by Make
 * ignore the name and pass fixed constructor arguments, while the HVH and Gabor makers read their
 * parameters from the name.
 */
#include "recognition/FeatureExtractor.h"

#include "recognition/CICLPFFeatureExtractor.h"
#include "recognition/CrossLineFeatureExtractor.h"
#include "recognition/GaborFeatureExtractors.h"
#include "recognition/HVHistogramsFeatureExtractor.h"
#include "recognition/OcrNames.h"
#include "recognition/PeripheralFeatureExtractor.h"
#include "recognition/StrokePosFeatureExtractor.h"

#include <functional>

namespace lumigrab::ocr {

// Returns a copy of the input, so on the "None" path the normalized image itself becomes the
// feature.
TplMatrix CFeatureExtractor::Extract(const TplMatrix& image, int) const {
    return image;
}

namespace {

using ExtractorMaker = std::function<std::unique_ptr<CFeatureExtractor>(std::string_view)>;

struct ExtractorName {
    std::string_view text;
    bool whole;  // else a prefix
    ExtractorMaker make;
};

// The arguments are captured by value, so each call of the maker builds a fresh extractor with the
// same arguments: Make<CPeripheralFeatureExtractorImp>(8, 8) always constructs with 8 and 8.
template <typename Extractor, typename... Parameters>
ExtractorMaker Make(Parameters... parameters) {
    return [=](std::string_view) { return std::make_unique<Extractor>(parameters...); };
}

}  // namespace

std::unique_ptr<CFeatureExtractor> CreateFeatureExtractor(std::string_view name) {
    // Every test is made, in this order, and a later match replaces an earlier one.
    static const ExtractorName kNames[] = {
        {"None", true, Make<CFeatureExtractor>()},
        {"HVH", false,
         [](std::string_view n) { return std::make_unique<CHVHistogramsFeatureExtractorImp>(n); }},
        {"CCF", false, Make<CCICLPFFeatureExtractorImp>(3, 8, 8)},
        {"PPF", false, Make<CPeripheralFeatureExtractorImp>(8, 8)},
        {"GBF", false, &CGaborBFeatureExtractorImp::FromName},
        {"StrokePos", false, Make<CStrokePosFeatureExtractorImp>()},
        {"CrossLine", true, Make<CCrossLineFeatureExtractor>(1, 3)},
        {"GAB", false, &CGaborMagFeatureExtractorImp::FromName},
        {"GRA", false, Make<CGradientFeatureExtractorImp>()},
    };
    // Stays null when no entry matches, the empty name included, or when a Gabor maker refuses the
    // parameters.
    std::unique_ptr<CFeatureExtractor> extractor;
    for (const ExtractorName& entry : kNames) {
        // No entry's text is a prefix of another's, so at most one entry matches any name.
        // "GAB:4:2:8" matches only the "GAB" prefix and is passed whole to its maker.
        if (entry.whole ? EqualsNoCase(name, entry.text) : StartsWithNoCase(name, entry.text))
            extractor = entry.make(name);
    }
    return extractor;
}

}  // namespace lumigrab::ocr
