// What the USB camera's capture thread costs per 4160 x 3120 MJPG frame (waiting in poll,
// dequeuing, the one copy into the preview's frame slot, queuing again) beside what decoding
// that frame costs. The camera is simulated: its transfers cost the capture thread nothing,
// as a real camera's do. The frame is a real page photo, compressed as a camera would.
//
// Counters: cpu_ms_per_frame (processor time of the capture thread per delivered frame; this
// thread plays the preview, freeing the slot), decode_ms (one accurate decode of the frame) and
// percent_of_decode, which should stay at 5 or below.
#include "FakeVideoSystem.h"
#include "camera/frame/FrameSlot.h"
#include "camera/frame/JpegDecoder.h"
#include "camera/usb/UsbCamra.h"
#include "common/BenchSupport.h"

#include <opencv2/imgcodecs.hpp>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

using namespace lumigrab;

constexpr int kWidth = 4160;
constexpr int kHeight = 3120;
constexpr int kFramesPerIteration = 60;

double CpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

// Processor time of every thread but this one: the camera's capture thread (its snapshot-button
// reader only waits).
double OtherThreadsCpuSeconds() {
    return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

test::FakeCameraSpec PhotoCamera() {
    test::FakeCameraSpec spec;
    spec.formats = {{V4L2_PIX_FMT_MJPEG, kWidth, kHeight}};
    spec.frameRates = {1000};  // as fast as the capture thread takes them
    spec.picture =
        cv::imread(std::string(LUMIGRAB_TESTDATA) + "/documents/a4-on-dark-background.jpg");
    return spec;
}

void BM_UsbCapture_ThreadPerFrame(benchmark::State& state) {
    auto system = std::make_shared<test::FakeVideoSystem>();
    system->AddCamera(PhotoCamera());
    CUSBCamra camera(system);
    camera.SetCompressedStreamMode(1);
    FrameSlot slot;
    if (camera.SetupVideo("0c45", "6366", "", {}, false, 0) != S_OK) {
        state.SkipWithError("set-up failed");
        return;
    }
    camera.SetFrameSlot(&slot);
    if (!camera.Run()) {
        state.SkipWithError("the stream does not start");
        return;
    }
    // One decode of the frame the camera sends, for the comparison.
    while (!slot.IsFull())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::vector<uint8_t> frame(slot.Data(), slot.Data() + slot.Size());
    const double decodeStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    constexpr int kDecodes = 3;
    for (int i = 0; i < kDecodes; ++i)
        benchmark::DoNotOptimize(DecodeJpegFrame(frame.data(), frame.size()));
    const double decodeSeconds = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - decodeStart) / kDecodes;

    double cpuSeconds = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const double start = OtherThreadsCpuSeconds();
        for (int i = 0; i < kFramesPerIteration; ++i) {
            slot.Release();
            while (!slot.IsFull())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const double used = OtherThreadsCpuSeconds() - start;
        state.SetIterationTime(used);
        cpuSeconds += used;
        frames += kFramesPerIteration;
    }
    camera.Stop();
    const double perFrame = cpuSeconds / static_cast<double>(frames);
    state.counters["frame_kb"] = static_cast<double>(frame.size()) / 1024.0;
    state.counters["cpu_ms_per_frame"] = perFrame * 1e3;
    state.counters["decode_ms"] = decodeSeconds * 1e3;
    state.counters["percent_of_decode"] = 100.0 * perFrame / decodeSeconds;
}
BENCHMARK(BM_UsbCapture_ThreadPerFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

LUMIGRAB_BENCH_MAIN()
