// GIF captures of a full-size page: the real photograph of the reference frame and the virtual
// camera's demo page of the same pixel count, each against the quality-80 JPEG encode of the
// same page. The colour error of the written file (read back) is reported as its PSNR.
#include "common/BenchSupport.h"

#include "camera/DemoPage.h"
#include "imaging/ImageFileReader.h"
#include "output/ImageFileWriter.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using lumigrab::bench::kFrameHeight;
using lumigrab::bench::kFrameWidth;
using lumigrab::bench::ReferenceFrame;

fs::path BenchFolder() {
    static const fs::path folder = [] {
        fs::path path = fs::temp_directory_path() / "lumigrab-gif-bench";
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

// The demo page upright, as many pixels as the reference frame.
const cv::Mat& DemoPage() {
    static const cv::Mat page = lumigrab::DrawDemoPage(1, 1, {kFrameHeight, kFrameWidth});
    return page;
}

void WriteGif(benchmark::State& state, const cv::Mat& page) {
    const lumigrab::ImageFileWriter writer;
    const fs::path path = BenchFolder() / "capture.gif";
    for (auto _ : state)
        benchmark::DoNotOptimize(writer.WriteImageFile(path, page));
    const cv::Mat back = lumigrab::ReadImageFile(path);
    state.counters["psnr_db"] = back.size() == page.size() ? cv::PSNR(back, page) : 0;
}

void BM_GifCapture_Photo(benchmark::State& state) {
    WriteGif(state, ReferenceFrame());
}

void BM_GifCapture_DemoPage(benchmark::State& state) {
    WriteGif(state, DemoPage());
}

// The baseline of the demo page's ratio.
void BM_JpegEncodeQ80_DemoPage(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(lumigrab::bench::EncodeJpeg(DemoPage(), 80));
}

BENCHMARK(BM_GifCapture_Photo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GifCapture_DemoPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegEncodeQ80_DemoPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

LUMIGRAB_BENCH_MAIN()
