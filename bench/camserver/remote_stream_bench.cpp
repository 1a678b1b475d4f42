// Whether the remote camera client keeps up with a camera server sending 1920 x 1080 JPEG at
// 30 frames per second over loopback, and how much latency the stream adds.
//
// The server serves pre-encoded frames, each carrying its number as a row of black and white
// blocks; it notes when each frame is handed to the connection. A consumer plays the preview:
// it takes every decoded frame from the slot, reads the number back and measures the time from
// hand-over to decoded picture. Counters: delivered frames per second, mean, 95th percentile
// and largest latency in milliseconds, and the share of frames the preview never saw.
#include "camera/DeskScene.h"
#include "camera/MjpgEncoder.h"
#include "camera/frame/FrameSlot.h"
#include "camera/http/TcpRemoteData.h"
#include "camserver/CamServer.h"
#include "common/BenchSupport.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using namespace lumigrab;
using Clock = std::chrono::steady_clock;

const cv::Size kSize(1920, 1080);
constexpr int kFramesPerSecond = 30;
constexpr int kDistinctFrames = 30;  // numbers 0..29 cycle; latency stays far below a second
constexpr int kStampBits = 8;
constexpr int kBlock = 24;  // pixels per stamp block: survives JPEG untouched

void Stamp(cv::Mat& picture, int number) {
    for (int bit = 0; bit < kStampBits; ++bit) {
        const bool on = (number >> bit) & 1;
        picture(cv::Rect(bit * kBlock, 0, kBlock, kBlock))
            .setTo(on ? cv::Scalar(255, 255, 255) : cv::Scalar(0, 0, 0));
    }
}

int ReadStamp(const uint8_t* bgr, int width) {
    int number = 0;
    for (int bit = 0; bit < kStampBits; ++bit) {
        const int x = bit * kBlock + kBlock / 2;
        const int y = kBlock / 2;
        if (bgr[(y * width + x) * 3 + 1] > 127)
            number |= 1 << bit;
    }
    return number;
}

// Pre-encoded frames handed out at a steady rate; remembers when each one went out.
class PacedFeed : public ICameraFeed {
public:
    PacedFeed() {
        const DeskScene scene = RenderDeskScene({1, 0, kSize});
        for (int number = 0; number < kDistinctFrames; ++number) {
            cv::Mat picture = scene.picture.clone();
            Stamp(picture, number);
            frames_.push_back(EncodeMjpgFrame(picture, 85));
        }
        pacer_ = std::jthread([this](std::stop_token stop) { Pace(stop); });
    }

    FeedFrame WaitForFrame(std::uint64_t after, std::chrono::milliseconds bound) override {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, bound, [&] { return latest_.sequence > after; }))
            return {};
        return latest_;
    }
    std::vector<cv::Size> Resolutions() override { return {kSize}; }
    bool SetResolution(cv::Size) override { return false; }

    // When the newest frame with this number went out; nullopt when none did.
    std::optional<Clock::time_point> SentAt(int number) {
        std::lock_guard lock(mutex_);
        for (std::uint64_t sequence = latest_.sequence; sequence > 0; --sequence) {
            if (static_cast<int>((sequence - 1) % kDistinctFrames) == number)
                return sent_[sequence - 1];
        }
        return std::nullopt;
    }
    std::uint64_t Sent() {
        std::lock_guard lock(mutex_);
        return latest_.sequence;
    }
    double AverageFrameBytes() const {
        double total = 0;
        for (const auto& frame : frames_)
            total += static_cast<double>(frame->size());
        return total / static_cast<double>(frames_.size());
    }

private:
    void Pace(std::stop_token stop) {
        auto next = Clock::now();
        while (!stop.stop_requested()) {
            next += std::chrono::microseconds(1000000 / kFramesPerSecond);
            std::this_thread::sleep_until(next);
            {
                std::lock_guard lock(mutex_);
                latest_.jpeg = frames_[latest_.sequence % kDistinctFrames];
                ++latest_.sequence;
                sent_.push_back(Clock::now());
            }
            arrived_.notify_all();
        }
    }

    std::vector<std::shared_ptr<const std::vector<unsigned char>>> frames_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    FeedFrame latest_;
    std::vector<Clock::time_point> sent_;
    std::jthread pacer_;
};

void BM_RemoteStream_1080p30(benchmark::State& state) {
    PacedFeed feed;
    CamServer server({&feed}, {"127.0.0.1", 0});
    std::string error;
    if (!server.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());
    std::vector<double> latencies;
    std::uint64_t sentDuringRun = 0;
    double seconds = 0;
    for (auto _ : state) {
        CTcpRemoteData source;
        FrameSlot slot;
        source.SetFrameSlot(&slot);
        if (source.SetupVideo(address, "0", {}, {}, false, 0) != 0) {
            state.SkipWithError("set-up failed");
            return;
        }
        source.Run();
        // Let the connection settle, then measure.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        slot.Release();
        const std::uint64_t sentBefore = feed.Sent();
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds(state.range(0));
        while (Clock::now() < end) {
            if (!slot.IsFull()) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            const auto decoded = Clock::now();
            const int number = ReadStamp(slot.Data(), slot.Width());
            slot.Release();
            if (const auto sent = feed.SentAt(number)) {
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(decoded - *sent).count());
            }
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        sentDuringRun = feed.Sent() - sentBefore;
        source.Stop();
    }
    server.Stop();
    if (latencies.empty()) {
        state.SkipWithError("no frame arrived");
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    double sum = 0;
    for (const double latency : latencies)
        sum += latency;
    state.counters["fps"] = static_cast<double>(latencies.size()) / seconds;
    state.counters["latency_ms_mean"] = sum / static_cast<double>(latencies.size());
    state.counters["latency_ms_p95"] = latencies[latencies.size() * 95 / 100];
    state.counters["latency_ms_max"] = latencies.back();
    state.counters["missed_share"] =
        1.0 - static_cast<double>(latencies.size()) / static_cast<double>(sentDuringRun);
    state.counters["frame_kB"] = feed.AverageFrameBytes() / 1024.0;
}

BENCHMARK(BM_RemoteStream_1080p30)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

LUMIGRAB_BENCH_MAIN()
