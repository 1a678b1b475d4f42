// The capture path from the grabbed 4160 x 3120 frame to the files written: the capture
// command with naming, the processing chain (automatic crop, colour stage) and the writers,
// as the capture button runs it. Compare with the bare q80 JPEG encode of the same frame.
#include "app/CaptureCommand.h"
#include "app/RecordingUiPort.h"
#include "common/BenchSupport.h"

#include <filesystem>

namespace {

using namespace lumigrab;

// A camera whose grabbed frame is always the reference frame. The chain never writes into the
// frame it is handed, so the frame is shared rather than copied: the figure starts at the
// grabbed frame.
class ReferenceCamera : public ICaptureSource {
public:
    cv::Mat GetFrame() override { return bench::ReferenceFrame(); }
    cv::Mat CaptureStill() override { return GetFrame(); }
    std::vector<cv::Mat> GetCroppedFrames() override { return {GetFrame()}; }
    cv::Mat GetFrameAsBitmap() override { return GetFrame(); }
    cv::Size GetResolution() override { return bench::ReferenceFrame().size(); }
    CropEdges GetCropRect() override { return {}; }
};

void RunCaptures(benchmark::State& state, int colour) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "lumigrab-capture-bench";
    std::filesystem::create_directories(folder);
    SystemSettings settings;  // no file: nothing but the pictures is written
    settings.FOLDPATH = folder.string();
    settings.DATEFOLDER = false;
    settings.effectiveFolder = folder.string();
    settings.TypeofImageName = kNamingFixedPrefix;
    settings.Play = false;
    settings.CUTPAGETYPE = kCropAutomatic;
    settings.COLOR = colour;
    settings.JPGQuality = 80;
    settings.NoiseSize = 5;
    settings.documentDevice.captureWidth = bench::kFrameWidth;
    settings.documentDevice.captureHeight = bench::kFrameHeight;

    ReferenceCamera camera;
    RecordingUiPort ui;
    CaptureCommandInputs inputs;
    inputs.devices.document = &camera;
    inputs.ui = &ui;
    size_t written = 0;
    for (auto _ : state) {
        settings.INDEX = 0;
        const CaptureReport report = RunCapture(settings, inputs);
        written += report.saved.size();
    }
    if (written != static_cast<size_t>(state.iterations()))
        state.SkipWithError("a capture wrote no file");
    std::filesystem::remove_all(folder);
}

void BM_Capture_ColourJpegAutoCrop(benchmark::State& state) {
    RunCaptures(state, 0);
}
void BM_Capture_BlackWhiteG4TifAutoCrop(benchmark::State& state) {
    RunCaptures(state, 2);
}

BENCHMARK(BM_Capture_ColourJpegAutoCrop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Capture_BlackWhiteG4TifAutoCrop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

LUMIGRAB_BENCH_MAIN()
