// The OCR language model from arbitrary file content: it loads or is refused, never a crash or
// an allocation beyond the file's own size; a loaded one answers for any pair of tokens.
#include "recognition/CharacterBigrams.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using lumigrab::ocr::CharacterBigrams;
    const std::optional<CharacterBigrams> model = CharacterBigrams::FromBytes(data, size);
    if (model) {
        for (const int previous : {0, 1234, CharacterBigrams::kHanziSlots - 1,
                                   static_cast<int>(CharacterBigrams::kBoundary)}) {
            for (const int next : {0, 4321, static_cast<int>(CharacterBigrams::kBoundary)}) {
                if (!std::isfinite(model->LogProbability(previous, next)))
                    std::abort();
            }
        }
    }
    return 0;
}
