// What the virtual document camera costs at its default 2592 x 1944, 15 frames per second: the
// one-off work when a page is laid down (render, then noise and compression of each noise
// variant) and the processor time per frame once it runs steadily.
#include "camera/DeskScene.h"
#include "camera/MjpgEncoder.h"
#include "camera/SensorNoise.h"
#include "camera/VirtualDocumentCamera.h"
#include "camera/frame/FrameSlot.h"
#include "common/BenchSupport.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

using namespace lumigrab;

const cv::Size kFullSize(2592, 1944);

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

void BM_VirtualCamera_RenderPage(benchmark::State& state) {
    int page = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderDeskScene({1, page++, kFullSize}));
}

void BM_VirtualCamera_NoiseVariant(benchmark::State& state) {
    const DeskScene scene = RenderDeskScene({1, 0, kFullSize});
    const SensorNoise noise(1, 2.5);
    cv::Mat noisy;
    std::uint64_t frame = 0;
    for (auto _ : state) {
        noise.Apply(scene.picture, frame++, noisy);
        benchmark::DoNotOptimize(EncodeMjpgFrame(noisy, 85));
    }
}

// Processor time of the whole process per delivered frame, with a consumer that frees the slot
// the way the preview's decoding thread does (without decoding, which is the preview's cost).
void BM_VirtualCamera_SteadyCpuPerFrame(benchmark::State& state) {
    CVirtualDocumentCamera camera;
    FrameSlot slot;
    std::atomic<bool> done{false};
    std::thread consumer([&] {
        while (!done) {
            if (slot.IsFull())
                slot.Release();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    camera.SetupVideo({}, {}, {}, {}, false, 0);
    camera.SetFrameSlot(&slot);
    camera.Run();
    // Past the first round of noise variants, every frame comes from the cache.
    camera.WaitForFrame(2 * VirtualCameraOptions{}.noiseVariants, std::chrono::minutes(2));
    constexpr int kFrames = 15;
    for (auto _ : state) {
        const double before = ProcessCpuSeconds();
        camera.WaitForFrame(camera.DeliveredFrames() + kFrames, std::chrono::minutes(1));
        state.SetIterationTime((ProcessCpuSeconds() - before) / kFrames);
    }
    camera.Stop();
    camera.SetFrameSlot(nullptr);
    done = true;
    consumer.join();
}

BENCHMARK(BM_VirtualCamera_RenderPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VirtualCamera_NoiseVariant)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VirtualCamera_SteadyCpuPerFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

LUMIGRAB_BENCH_MAIN()
