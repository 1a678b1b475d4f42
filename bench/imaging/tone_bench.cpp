// Colour stage and shadow removal on the full-size reference frame.
#include "common/BenchSupport.h"

#include "imaging/Binarize.h"
#include "imaging/BinaryCleanup.h"
#include "imaging/ImageProcess.h"

namespace {

using lumigrab::bench::ReferenceFrame;

// Built once, on the first call, as a function-local static; every later call returns the same
// matrix. The speck and border benchmarks take a clone of it, so each iteration starts from the
// same unprocessed page.
const cv::Mat& BinarizedFrame() {
    static const cv::Mat binarized = lumigrab::Binarize(ReferenceFrame());
    return binarized;
}

// The whole black-and-white mode as the document pipeline runs it (NoiseSize 5).
void BM_BlackAndWhiteChain(benchmark::State& state) {
    // Each iteration times the full chain, binarization included, on a fresh page built from the
    // reference frame.
    for (auto _ : state) {
        cv::Mat page = lumigrab::Binarize(ReferenceFrame());
        lumigrab::RemoveSpecks(page, 5);
        lumigrab::ClearBorderBlack(page);
        // Passing the page data to DoNotOptimize keeps the compiler from dropping work whose
        // result is otherwise unused.
        benchmark::DoNotOptimize(page.data);
    }
}

void BM_Binarize(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(lumigrab::Binarize(ReferenceFrame()).data);
}

void BM_RemoveSpecks(benchmark::State& state) {
    for (auto _ : state) {
        // The clone runs with timing paused, so only RemoveSpecks is measured. The step is handed
        // the page itself, so reusing one page would measure later iterations on an image that has
        // already been processed.
        state.PauseTiming();
        cv::Mat page = BinarizedFrame().clone();
        state.ResumeTiming();
        lumigrab::RemoveSpecks(page, 5);
        benchmark::DoNotOptimize(page.data);
    }
}

void BM_ClearBorderBlack(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        cv::Mat page = BinarizedFrame().clone();
        state.ResumeTiming();
        lumigrab::ClearBorderBlack(page);
        benchmark::DoNotOptimize(page.data);
    }
}

void BM_RemoveShadowColour(benchmark::State& state) {
    // The processor and the output matrix live outside the loop, so each iteration writes into the
    // same out.
    const lumigrab::CImageProcess process;
    cv::Mat out;
    for (auto _ : state) {
        process.RemoveShadow(ReferenceFrame(), out);
        benchmark::DoNotOptimize(out.data);
    }
}

void BM_RemoveShadowGray(benchmark::State& state) {
    cv::Mat gray;
    // The grey conversion runs once, before the timed loop, so only RemoveShadow on a
    // single-channel image is measured.
    cv::cvtColor(ReferenceFrame(), gray, cv::COLOR_RGB2GRAY);
    const lumigrab::CImageProcess process;
    cv::Mat out;
    for (auto _ : state) {
        process.RemoveShadow(gray, out);
        benchmark::DoNotOptimize(out.data);
    }
}

}  // namespace

// UseRealTime reports wall-clock time rather than the CPU time of the benchmark thread.
BENCHMARK(BM_BlackAndWhiteChain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Binarize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemoveSpecks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClearBorderBlack)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemoveShadowColour)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemoveShadowGray)->Unit(benchmark::kMillisecond)->UseRealTime();

LUMIGRAB_BENCH_MAIN()
