// Shared pieces of the benchmark programs: the 4160 x 3120 reference frame and the libjpeg-turbo
// baselines every figure is reported against, measured in the same run.
//
// A benchmark program includes this header once and ends with LUMIGRAB_BENCH_MAIN(). After the
// usual table it prints each benchmark's time as a ratio to the quality-80 JPEG encode and to
// the bare JPEG decode of the reference frame.
#pragma once

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace lumigrab::bench {

inline constexpr int kFrameWidth = 4160;
inline constexpr int kFrameHeight = 3120;

// A real photograph of an A4 page on a dark desk, scaled to the camera's full frame size.
inline const cv::Mat& ReferenceFrame() {
    static const cv::Mat frame = [] {
        cv::Mat photo =
            cv::imread(LUMIGRAB_TESTDATA "/documents/a4-on-dark-background.jpg", cv::IMREAD_COLOR);
        cv::Mat scaled;
        if (!photo.empty()) {
            cv::resize(photo, scaled, cv::Size(kFrameWidth, kFrameHeight), 0, 0, cv::INTER_AREA);
        }
        return scaled;
    }();
    return frame;
}

inline std::vector<unsigned char> EncodeJpeg(const cv::Mat& bgr, int quality = 80) {
    tjhandle handle = tjInitCompress();
    unsigned char* data = nullptr;
    unsigned long size = 0;
    std::vector<unsigned char> out;
    if (tjCompress2(handle, bgr.data, bgr.cols, static_cast<int>(bgr.step), bgr.rows, TJPF_BGR,
                    &data, &size, TJSAMP_420, quality, TJFLAG_FASTDCT) == 0) {
        out.assign(data, data + size);
    }
    tjFree(data);
    tjDestroy(handle);
    return out;
}

inline cv::Mat DecodeJpeg(const std::vector<unsigned char>& jpeg) {
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    cv::Mat out;
    if (tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling,
                            &colorspace) == 0) {
        out.create(height, width, CV_8UC3);
        if (tjDecompress2(handle, jpeg.data(), jpeg.size(), out.data, width,
                          static_cast<int>(out.step), height, TJPF_BGR, TJFLAG_FASTDCT) != 0) {
            out.release();
        }
    }
    tjDestroy(handle);
    return out;
}

inline void BM_Baseline_JpegEncodeQ80(benchmark::State& state) {
    const cv::Mat& frame = ReferenceFrame();
    for (auto _ : state) benchmark::DoNotOptimize(EncodeJpeg(frame, 80));
}

inline void BM_Baseline_JpegDecode(benchmark::State& state) {
    const std::vector<unsigned char> jpeg = EncodeJpeg(ReferenceFrame(), 80);
    for (auto _ : state) benchmark::DoNotOptimize(DecodeJpeg(jpeg));
}

// Collects real times so the ratios can be printed after the normal report.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
    }

    void PrintRatios() const {
        const double encode = Find("BM_Baseline_JpegEncodeQ80");
        const double decode = Find("BM_Baseline_JpegDecode");
        if (encode <= 0 || decode <= 0) return;
        std::printf("\n%-60s %12s %12s\n", "benchmark", "x encode", "x decode");
        for (const auto& [name, time] : times_) {
            std::printf("%-60s %12.2f %12.2f\n", name.c_str(), time / encode, time / decode);
        }
    }

private:
    double Find(const std::string& prefix) const {
        for (const auto& [name, time] : times_)
            if (name.rfind(prefix, 0) == 0) return time;
        return 0;
    }
    std::map<std::string, double> times_;
};

inline int RunBenchmarks(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_Baseline_JpegEncodeQ80", BM_Baseline_JpegEncodeQ80)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_Baseline_JpegDecode", BM_Baseline_JpegDecode)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (ReferenceFrame().empty()) {
        std::fprintf(stderr, "reference photograph missing under %s\n", LUMIGRAB_TESTDATA);
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

}  // namespace lumigrab::bench

#define LUMIGRAB_BENCH_MAIN() \
    int main(int argc, char** argv) { return lumigrab::bench::RunBenchmarks(argc, argv); }
