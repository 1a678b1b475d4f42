// The OCR engine's character classifier: loading a template (once per program), and the way of
// one character image to its classes (once per cut of a line): size normalization and gradient
// features, then the whole classification. The template is the one named by the environment
// variable LUMIGRAB_OCR_TEMPLATE (the build writes it beside lumigrab-cli); without it the
// benchmarks that need one are skipped.
#include "common/BenchSupport.h"

#include "recognition/FeatureExtractor.h"
#include "recognition/ImageNormalizer.h"
#include "recognition/OcrCharacterImage.h"
#include "recognition/OcrClassifierHandle.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using lumigrab::ocr::OcrClassifierHandle;

std::string TemplatePath() {
    const char* path = std::getenv("LUMIGRAB_OCR_TEMPLATE");
    return path != nullptr ? path : "";
}

// Letters and digits of two faces at the size of 28-pixel print, as the pipeline shows them to
// the classifier: ink bright on black, cut to the ink.
const std::vector<cv::Mat>& CharacterImages() {
    static const std::vector<cv::Mat> images = [] {
        std::vector<cv::Mat> cut;
        const std::string characters =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        for (const int face : {cv::FONT_HERSHEY_COMPLEX, cv::FONT_HERSHEY_DUPLEX}) {
            for (const char character : characters) {
                cv::Mat page(40, 40, CV_8U, cv::Scalar(255));
                cv::putText(page, std::string(1, character), cv::Point(8, 30), face, 0.8,
                            cv::Scalar(30), 2, cv::LINE_AA);
                cv::Mat ink = lumigrab::ocr::AdaptiveThreshold(page, 51, 25);
                cv::bitwise_not(ink, ink);
                cv::Mat bright;
                cv::bitwise_not(page, bright);
                const cv::Rect box = cv::boundingRect(ink);
                cut.push_back(lumigrab::ocr::PrepareCharImage(ink(box), bright(box)).clone());
            }
        }
        return cut;
    }();
    return images;
}

void BM_LoadTemplate(benchmark::State& state) {
    for (auto _ : state) {
        OcrClassifierHandle handle;
        if (!handle.LoadTemplate(TemplatePath())) {
            state.SkipWithError("no template: set LUMIGRAB_OCR_TEMPLATE");
            return;
        }
        benchmark::DoNotOptimize(handle);
    }
}
BENCHMARK(BM_LoadTemplate)->Unit(benchmark::kMillisecond);

// Normalization to 64 x 64 and the gradient features, per character.
void BM_CharacterFeatures(benchmark::State& state) {
    const std::vector<cv::Mat>& images = CharacterImages();
    const lumigrab::ocr::CLinearNormalizerImp normalizer;
    const lumigrab::ocr::CGradientFeatureExtractorImp extractor;
    std::size_t next = 0;
    for (auto _ : state) {
        const cv::Mat& image = images[next++ % images.size()];
        lumigrab::ocr::TplMatrix matrix(lumigrab::ocr::kTplUInt8, image.rows, image.cols);
        std::copy(image.datastart, image.dataend, matrix.U8());
        benchmark::DoNotOptimize(extractor.Extract(normalizer.Normalize(matrix)));
    }
}
BENCHMARK(BM_CharacterFeatures)->Unit(benchmark::kMicrosecond);

// The whole classification of one character, five classes asked for as the pipeline does, once
// every class met has been read.
void BM_ClassifyCharacter(benchmark::State& state) {
    OcrClassifierHandle handle;
    if (!handle.LoadTemplate(TemplatePath())) {
        state.SkipWithError("no template: set LUMIGRAB_OCR_TEMPLATE");
        return;
    }
    const std::vector<cv::Mat>& images = CharacterImages();
    constexpr int kClasses = 5;
    char codes[2 * kClasses + 1] = {};
    double distances[kClasses] = {};
    for (const cv::Mat& image : images)
        handle.Recognize(image.data, image.cols, image.rows, codes, kClasses, distances);
    std::size_t next = 0;
    for (auto _ : state) {
        const cv::Mat& image = images[next++ % images.size()];
        benchmark::DoNotOptimize(
            handle.Recognize(image.data, image.cols, image.rows, codes, kClasses, distances));
    }
}
BENCHMARK(BM_ClassifyCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace

LUMIGRAB_BENCH_MAIN()
