// The main window over the virtual camera at its own 2592 x 1944 and 15 frames per second,
// shown on a real display server (run under xvfb-run). Measured on the user-interface thread
// from the event loop's own wake and sleep notifications:
//   BM_Window_LivePreview   frames the preview hands the window per second (the camera's rate
//                           as it arrives), frames painted per second, and the share of time
//                           the thread is busy
//   BM_Window_CaptureStall  the longest time the thread does not return to its event loop from
//                           the capture command until its end, and the frames painted meanwhile
#include "app/MainController.h"
#include "ui/LumigrabDlg.h"
#include "ui/ObjectContainer.h"
#include "ui/WidgetUiPort.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <memory>

namespace lumigrab::bench {
namespace {

qint64 ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Busy time of the user-interface thread: from each wake-up of its event loop to the next
// time it goes to sleep, on the wall clock (what the user sees) and in the thread's own CPU
// time (what it costs, without the time other programs held the processor).
class LoopLoad {
public:
    LoopLoad() {
        QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
        awake_ = QObject::connect(loop, &QAbstractEventDispatcher::awake, [this] {
            if (!busy_) {
                wokeAt_ = clock_.nsecsElapsed();
                wokeCpu_ = ThreadCpuNs();
            }
            busy_ = true;
        });
        asleep_ = QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, [this] {
            if (!busy_)
                return;
            const qint64 spell = clock_.nsecsElapsed() - wokeAt_;
            const qint64 cpu = ThreadCpuNs() - wokeCpu_;
            busyNs_ += spell;
            cpuNs_ += cpu;
            longestNs_ = std::max(longestNs_, spell);
            longestCpuNs_ = std::max(longestCpuNs_, cpu);
            busy_ = false;
        });
        clock_.start();
    }
    ~LoopLoad() {
        QObject::disconnect(awake_);
        QObject::disconnect(asleep_);
    }
    double BusyShare() const { return double(busyNs_) / double(clock_.nsecsElapsed()); }
    double CpuShare() const { return double(cpuNs_) / double(clock_.nsecsElapsed()); }
    double LongestMs() const { return longestNs_ / 1e6; }
    double LongestCpuMs() const { return longestCpuNs_ / 1e6; }

private:
    QElapsedTimer clock_;
    qint64 wokeAt_ = 0, wokeCpu_ = 0;
    qint64 busyNs_ = 0, cpuNs_ = 0;
    qint64 longestNs_ = 0, longestCpuNs_ = 0;
    bool busy_ = false;
    QMetaObject::Connection awake_, asleep_;
};

// Runs the event loop for `ms` milliseconds, sleeping in it between events as the program does.
void RunEventLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The program as a user starts it with --camera demo, with its files in a temporary folder.
class Station {
public:
    Station() {
        const std::filesystem::path folder = folder_.path().toStdString();
        std::ofstream(folder / "Sys.ini") << "[FILE]\nFOLDPATH=" << (folder / "out").string()
                                          << "\nTypeofImageName=0\n[IMAGE]\nDATEFOLDER=0\n"
                                          << "[SOUND]\nPlay=false\n";
        BrandingRecord branding;
        branding.logo = cv::Mat(55, 129, CV_8UC3, cv::Scalar(200, 120, 40));
        const std::vector<std::uint8_t> bytes = EncodeBranding(branding);
        std::ofstream(folder / kBrandingFileName, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        ControllerOptions options;
        options.settingsFile = folder / "Sys.ini";
        options.programFolder = folder;
        options.documentCamera = "demo";
        controller_ = std::make_unique<MainController>(ui_, options);
        window_ = std::make_unique<CLumigrabDlg>(*controller_, ui_);
        ui_.SetParent(window_.get());
        ready_ = controller_->Start() == StartupStatus::Ready;
        window_->ShowBranding();
        window_->Refresh();
        window_->show();
        ready_ = ready_ && QTest::qWaitFor([this] { return Painted() > 0; }, 20000);
    }
    ~Station() {
        window_.reset();
        controller_.reset();
    }
    bool Ready() const { return ready_; }
    long Painted() const { return window_->Display(DeviceRole::Document)->PaintedFrames(); }
    long Received() const { return window_->Display(DeviceRole::Document)->ReceivedFrames(); }
    MainController& Controller() { return *controller_; }

private:
    QTemporaryDir folder_;
    WidgetUiPort ui_;
    std::unique_ptr<MainController> controller_;
    std::unique_ptr<CLumigrabDlg> window_;
    bool ready_ = false;
};

void BM_Window_LivePreview(benchmark::State& state) {
    Station station;
    if (!station.Ready()) {
        state.SkipWithError("the window did not start with the virtual camera");
        return;
    }
    RunEventLoop(1000);  // past the start-up work
    for (auto _ : state) {
        const long painted = station.Painted(), received = station.Received();
        LoopLoad load;
        QElapsedTimer clock;
        clock.start();
        RunEventLoop(static_cast<int>(state.range(0)));
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.counters["camera_fps"] = (station.Received() - received) / seconds;
        state.counters["painted_fps"] = (station.Painted() - painted) / seconds;
        state.counters["ui_busy_pct"] = 100.0 * load.BusyShare();
        state.counters["ui_cpu_pct"] = 100.0 * load.CpuShare();
        state.counters["ui_longest_ms"] = load.LongestMs();
    }
}
BENCHMARK(BM_Window_LivePreview)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Window_CaptureStall(benchmark::State& state) {
    Station station;
    if (!station.Ready()) {
        state.SkipWithError("the window did not start with the virtual camera");
        return;
    }
    RunEventLoop(1000);
    double longest = 0, longestCpu = 0, painted = 0, seconds = 0;
    for (auto _ : state) {
        QSignalSpy finished(&station.Controller(), &MainController::captureFinished);
        const long before = station.Painted();
        QElapsedTimer clock;
        clock.start();
        LoopLoad load;
        QMetaObject::invokeMethod(&station.Controller(), &MainController::Capture,
                                  Qt::QueuedConnection);
        if (!finished.wait(60000)) {
            state.SkipWithError("the capture did not finish");
            return;
        }
        longest = std::max(longest, load.LongestMs());
        longestCpu = std::max(longestCpu, load.LongestCpuMs());
        painted += station.Painted() - before;
        seconds += clock.nsecsElapsed() / 1e9;
    }
    state.counters["ui_longest_ms"] = longest;
    state.counters["ui_longest_cpu_ms"] = longestCpu;
    state.counters["painted_fps_during_capture"] = painted / seconds;
}
BENCHMARK(BM_Window_CaptureStall)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumigrab::bench

int main(int argc, char** argv) {
    // The plain Unix event loop reports every wake-up and sleep, which the load is measured by.
    qputenv("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
