// The OCR engine's Chinese language model: loading the model the build counts (once per engine)
// and choosing the reading of a Chinese line with it (once per line).
#include "common/BenchSupport.h"

#include "recognition/CharacterBigrams.h"
#include "recognition/LanguageModelChoice.h"
#include "recognition/LatticeDecoder.h"
#include "recognition/OcrText.h"

namespace {

using lumigrab::ocr::CharacterBigrams;
using lumigrab::ocr::LatticeItem;

#ifdef LUMIGRAB_OCR_LANGUAGE_MODEL
void BM_LoadLanguageModel(benchmark::State& state) {
    for (auto _ : state) {
        std::optional<CharacterBigrams> model = CharacterBigrams::Load(LUMIGRAB_OCR_LANGUAGE_MODEL);
        if (!model) {
            state.SkipWithError("no language model: build the target ocr_language_model");
            return;
        }
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_LoadLanguageModel)->Unit(benchmark::kMillisecond);

// A line of 40 characters of a 30-pixel font, each item with five classes close enough to be
// weighed, and a cut of every character into halves as the other segmentation.
void BM_ChooseReadingOfALine(benchmark::State& state) {
    const std::optional<CharacterBigrams> model =
        CharacterBigrams::Load(LUMIGRAB_OCR_LANGUAGE_MODEL);
    if (!model) {
        state.SkipWithError("no language model: build the target ocr_language_model");
        return;
    }
    const std::string text = lumigrab::ocr::Utf8ToGbk(
        "识别的第一步是把图像变成黑白两色再按行切分然后把每一行切成一个一个的字每个字先缩放到同样的"
        "大小");
    std::vector<LatticeItem> items;
    for (std::size_t i = 0; i + 2 <= text.size() && items.size() < 120; i += 2) {
        const int left = static_cast<int>(i / 2) * 32;
        LatticeItem whole{cv::Rect(left, 0, 30, 30), 0.2, {}, {}};
        for (int k = 0; k < 5; ++k)
            whole.candidates.push_back(
                {text.substr((i + 2 * k) % (text.size() - 1), 2), 0.8 - 0.005 * k});
        items.push_back(whole);
        items.push_back({cv::Rect(left, 0, 14, 30), 0.3, {{text.substr(i, 2), 0.7}}, {}});
        items.push_back({cv::Rect(left + 16, 0, 14, 30), 0.3, {{text.substr(i, 2), 0.7}}, {}});
    }
    const std::vector<lumigrab::ocr::LatticePath> paths =
        lumigrab::ocr::DecodeLattice(lumigrab::ocr::FirstCandidates(items, 1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(lumigrab::ocr::ChooseReading(paths, items, *model, {}).score);
    }
}
BENCHMARK(BM_ChooseReadingOfALine)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

LUMIGRAB_BENCH_MAIN()
