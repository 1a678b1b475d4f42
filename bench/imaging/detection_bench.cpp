// Document detection and the cuts on the full camera frame. The capture waits for detection
// plus the cut; the target is at most 1.5 x the q80 JPEG encode of the same frame, 2 x with
// deformation correction (the page's own corners searched and fitted on the frame). Both
// cores work here, so the CPU column (the whole process) shows the work and the real time
// what the capture waits for; on a busy machine only the CPU figure is meaningful.
#include "common/BenchSupport.h"
#include "imaging/DocumentCut.h"
#include "imaging/DocumentDetection.h"
#include "imaging/Perspective.h"

#include <opencv2/imgcodecs.hpp>

namespace {

using lumigrab::bench::ReferenceFrame;

cv::RotatedRect ReferenceDocument() {
    cv::RotatedRect document;
    lumigrab::DetectDocument(ReferenceFrame(), {}, document);
    return document;
}

void BM_DetectDocument(benchmark::State& state) {
    cv::RotatedRect document;
    for (auto _ : state)
        benchmark::DoNotOptimize(lumigrab::DetectDocument(ReferenceFrame(), {}, document));
}

void BM_CutRotatedRect(benchmark::State& state) {
    const cv::RotatedRect document = ReferenceDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(lumigrab::CutRotatedRect(ReferenceFrame(), document));
}

// A card held in a hand over a cluttered desk (2600 x 4624): no closed outline survives, so
// detection goes on to the cut-off pass and the search between straight edge lines.
void BM_DetectDocumentBetweenLines(benchmark::State& state) {
    static const cv::Mat photo =
        cv::imread(LUMIGRAB_TESTDATA "/documents/holding-with-a-hand.jpg", cv::IMREAD_COLOR);
    cv::RotatedRect document;
    for (auto _ : state)
        benchmark::DoNotOptimize(lumigrab::DetectDocument(photo, {}, document));
}

// What a capture with automatic cropping runs.
void BM_DetectAndCutRotated(benchmark::State& state) {
    for (auto _ : state) {
        cv::RotatedRect document;
        if (lumigrab::DetectDocument(ReferenceFrame(), {}, document)) {
            benchmark::DoNotOptimize(lumigrab::CutRotatedRect(ReferenceFrame(), document));
        }
    }
}

// The two halves of the cut with deformation correction: the page's corners fitted on the
// frame, and the frame warped onto the upright page.
void BM_PerspectiveCorners(benchmark::State& state) {
    const cv::RotatedRect document = ReferenceDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(lumigrab::BuildPerspective(ReferenceFrame(), document));
}

void BM_PerspectiveWarp(benchmark::State& state) {
    const lumigrab::PerspectiveCut cut =
        lumigrab::BuildPerspective(ReferenceFrame(), ReferenceDocument());
    for (auto _ : state)
        benchmark::DoNotOptimize(lumigrab::WarpPerspectiveCut(ReferenceFrame(), cut));
}

// The same with deformation correction.
void BM_DetectAndCutPerspective(benchmark::State& state) {
    for (auto _ : state) {
        cv::RotatedRect document;
        if (lumigrab::DetectDocument(ReferenceFrame(), {}, document)) {
            benchmark::DoNotOptimize(
                lumigrab::CutDetectedDocument(ReferenceFrame(), ReferenceFrame(), document, true));
        }
    }
}

BENCHMARK(BM_DetectDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_DetectDocumentBetweenLines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_CutRotatedRect)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_PerspectiveCorners)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_PerspectiveWarp)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_DetectAndCutRotated)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_DetectAndCutPerspective)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

LUMIGRAB_BENCH_MAIN()
