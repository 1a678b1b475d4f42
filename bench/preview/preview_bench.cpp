// The preview's path for a 4160 x 3120 MJPG camera: from the frame slot through the decoding
// and rendering threads to the current frame, with and without the document outline, and the
// latency a frame sees at 15 frames per second.
#include "camera/frame/JpegDecoder.h"
#include "common/BenchSupport.h"
#include "preview/ShowVideoPro.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lumigrab::bench {
namespace {

// Counts the frames the rendering thread hands over (each one is the current frame by then).
class CountingDisplay : public IPreviewDisplay {
public:
    void ShowFrame(const cv::Mat&) override {
        std::lock_guard lock(mutex_);
        ++shown_;
        changed_.notify_all();
    }
    void OverlaysChanged() override {}
    void Rotated(int) override {}
    void SetVisible(bool) override {}
    void MoveTo(const cv::Rect&) override {}
    void Zoom(bool) override {}
    void AllowMouseInteraction(bool) override {}
    void ShowMatrix(const cv::Mat&, int) override {}

    void WaitBeyond(long count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return shown_ > count; });
    }
    long Shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    long shown_ = 0;
};

const std::vector<unsigned char>& ReferenceJpeg() {
    static const std::vector<unsigned char> jpeg = EncodeJpeg(ReferenceFrame(), 80);
    return jpeg;
}

// Hands one frame to the main slot, as a source does, and returns the time of the hand-over.
std::chrono::steady_clock::time_point HandOver(CShowVideoPro& preview) {
    FrameSlot& slot = *preview.InputSlot(CShowVideoPro::kMainSlot);
    while (!slot.IsWritable())
        std::this_thread::yield();
    const std::vector<unsigned char>& jpeg = ReferenceJpeg();
    const auto now = std::chrono::steady_clock::now();
    slot.Fill(jpeg.data(), static_cast<int32_t>(jpeg.size()), kFrameWidth, kFrameHeight,
              kSubtypeMJPG);
    return now;
}

void RunPreviewPath(benchmark::State& state, bool outline, bool deformation = false) {
    CountingDisplay display;
    CShowVideoPro preview;
    preview.Create(&display, {0, 0, 1280, 960});
    preview.SetOutlineDetection(outline, 0, CShowVideoPro::kDefaultOutlineThreshold);
    preview.SetOutlineDeformation(deformation);
    for (auto _ : state) {
        const long shown = display.Shown();
        HandOver(preview);
        display.WaitBeyond(shown);
    }
    preview.Destroy();
}

// Frames handed over back to back: each iteration is one frame's decode and render.
void BM_Preview_DecodeAndRender(benchmark::State& state) {
    RunPreviewPath(state, false);
}
void BM_Preview_DecodeAndRenderWithOutline(benchmark::State& state) {
    RunPreviewPath(state, true);
}
// With deformation correction on: the outline is the page's own quadrilateral.
void BM_Preview_DecodeAndRenderWithDeformationOutline(benchmark::State& state) {
    RunPreviewPath(state, true, true);
}

// A camera delivering 15 frames per second: the time from the slot hand-over until the frame
// is the current frame, which must stay below one frame interval (66.7 ms).
void RunLatencyAt15Fps(benchmark::State& state, bool outline) {
    constexpr auto kInterval = std::chrono::microseconds(66667);
    CountingDisplay display;
    CShowVideoPro preview;
    preview.Create(&display, {0, 0, 1280, 960});
    preview.SetOutlineDetection(outline, 0, CShowVideoPro::kDefaultOutlineThreshold);
    double worst = 0;
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::this_thread::sleep_until(next);
        next += kInterval;
        const long shown = display.Shown();
        const auto start = HandOver(preview);
        display.WaitBeyond(shown);
        const double latency =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, latency);
        state.SetIterationTime(latency);
    }
    state.counters["worst_ms"] = worst * 1000;
    state.counters["interval_ms"] = 66.667;
    preview.Destroy();
}

void BM_Preview_LatencyAt15Fps(benchmark::State& state) {
    RunLatencyAt15Fps(state, false);
}
void BM_Preview_LatencyAt15FpsWithOutline(benchmark::State& state) {
    RunLatencyAt15Fps(state, true);
}

// The decoder the preview uses on its own, for reference.
void BM_Preview_JpegDecoderOnly(benchmark::State& state) {
    const std::vector<unsigned char>& jpeg = ReferenceJpeg();
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeJpegFrame(jpeg.data(), jpeg.size()));
}

// Outline detection on the reference frame, as the rendering thread runs it.
void BM_Preview_OutlineDetectionOnly(benchmark::State& state) {
    const cv::Mat& frame = ReferenceFrame();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            DetectPreviewOutlines(frame, 0, CShowVideoPro::kDefaultOutlineThreshold));
    }
}

BENCHMARK(BM_Preview_OutlineDetectionOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Preview_JpegDecoderOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Preview_DecodeAndRender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Preview_DecodeAndRenderWithOutline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Preview_DecodeAndRenderWithDeformationOutline)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Preview_LatencyAt15Fps)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(45);
BENCHMARK(BM_Preview_LatencyAt15FpsWithOutline)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(45);

}  // namespace
}  // namespace lumigrab::bench

LUMIGRAB_BENCH_MAIN()
