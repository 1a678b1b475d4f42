// Documents and capture files from the full-size reference frame: a PDF of 100 JPEG pages
// against Debian's img2pdf on the same files (both embed the JPEG data unchanged), and the
// capture writers.
#include "common/BenchSupport.h"

#include "output/ImageFileWriter.h"
#include "output/PdfBuilder.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

// Lets posix_spawnp pass this process's own environment to img2pdf.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using lumigrab::bench::ReferenceFrame;

constexpr int kPages = 100;

// The folder is created under the system temporary directory on the first call only;
// create_directories does not fail if it already exists.
fs::path BenchFolder() {
    static const fs::path folder = [] {
        fs::path path = fs::temp_directory_path() / "lumigrab-pdf-bench";
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

// 100 page files of the reference frame as a camera JPEG (quality 80).
const std::vector<fs::path>& JpegPages() {
    // The frame is encoded once and the same bytes are written to all 100 files, so every page is
    // identical. The files are written only on the first call and are reused by both PDF
    // benchmarks.
    static const std::vector<fs::path> pages = [] {
        const std::vector<unsigned char> jpeg = lumigrab::bench::EncodeJpeg(ReferenceFrame(), 80);
        std::vector<fs::path> paths;
        for (int i = 0; i < kPages; ++i) {
            paths.push_back(BenchFolder() / ("page-" + std::to_string(i) + ".jpg"));
            // The temporary stream is closed at the end of this statement, so each file is
            // complete on disk before it is used.
            std::ofstream(paths.back(), std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
        }
        return paths;
    }();
    return pages;
}

void BM_PdfOf100JpegPages(benchmark::State& state) {
    // One builder with a fixed output path; every iteration builds the whole document again into
    // ours.pdf.
    lumigrab::PdfBuilder builder;
    builder.SetOutputPath(BenchFolder() / "ours.pdf");
    for (auto _ : state) {
        const lumigrab::PdfBuildResult result = builder.BuildPdf(JpegPages());
        // A missing file or any skipped page counts as a failure. SkipWithError marks the
        // benchmark as errored and ends its loop.
        if (!result.written || !result.skipped.empty())
            state.SkipWithError(result.error.c_str());
    }
}

// The same pages through img2pdf (Python), started as its own process as a user would.
void BM_Img2pdfOf100JpegPages(benchmark::State& state) {
    // The arguments are built outside the timed loop. argv points into the strings of args, so
    // args must outlive argv and must not change after argv is built.
    std::vector<std::string> args = {"img2pdf", "-o", (BenchFolder() / "img2pdf.pdf").string()};
    for (const fs::path& page : JpegPages())
        args.push_back(page.string());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // posix_spawnp needs the argument array to end with a null pointer.
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        // posix_spawnp looks up img2pdf on PATH. The timed span covers process start-up, the
        // conversion, and the wait for the process to exit. Any of these fails the run: a spawn
        // error, a waitpid mismatch, an abnormal end, or a nonzero exit code.
        if (posix_spawnp(&pid, "img2pdf", nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("img2pdf failed");
        }
    }
}

void BM_WriteJpegCapture(benchmark::State& state) {
    const lumigrab::ImageFileWriter writer({80, 300, 300});
    for (auto _ : state)
        benchmark::DoNotOptimize(writer.WriteJpeg(ReferenceFrame(), BenchFolder() / "capture"));
}

void BM_WriteBilevelTifCapture(benchmark::State& state) {
    cv::Mat grey;
    // The grey conversion happens once, outside the loop, so only the bilevel TIFF write is timed.
    cv::cvtColor(ReferenceFrame(), grey, cv::COLOR_BGR2GRAY);
    const lumigrab::ImageFileWriter writer({80, 300, 300});
    for (auto _ : state)
        benchmark::DoNotOptimize(writer.WriteBilevelTif(grey, BenchFolder() / "capture"));
}

// MinTime(3) runs each PDF benchmark for at least three seconds, so these slow iterations are
// repeated enough times for a stable figure.
BENCHMARK(BM_PdfOf100JpegPages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_Img2pdfOf100JpegPages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_WriteJpegCapture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteBilevelTifCapture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

LUMIGRAB_BENCH_MAIN()
