// The desktop controller with real USB camera code on simulated UVC cameras: a camera found
// without catalogue, preview, capture, unplugging and plugging in again through the
// device-change monitor, and the user's choice of camera remembered in Sys.ini.
#include "ControllerFixture.h"
#include "FakeVideoSystem.h"
#include "app/IniFile.h"
#include "app/UsbDeviceCatalogue.h"
#include "camera/LumigrabClass.h"
#include "camera/usb/DeviceChangeMonitor.h"
#include "camera/usb/UsbCamra.h"

#include <gtest/gtest.h>

namespace lumigrab::testing {
namespace {

// gtest owns the registered environment; the constant only forces the registration to happen at
// static initialisation.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

using test::FakeCameraSpec;
using test::FakeVideoSystem;

FakeCameraSpec Webcam(const char* vid, const char* port) {
    FakeCameraSpec spec;
    spec.vid = vid;
    spec.port = port;
    // Two stream formats at the same size, so tests can tell compressed and uncompressed streams
    // apart.
    spec.formats = {{V4L2_PIX_FMT_MJPEG, 640, 480}, {V4L2_PIX_FMT_YUYV, 640, 480}};
    return spec;
}

struct UsbStation {
    Station station;
    // Shared with the source factory below, so USB sources created by the controller keep the
    // simulated system alive.
    std::shared_ptr<FakeVideoSystem> system = std::make_shared<FakeVideoSystem>();
    RecordingUiPort ui;

    ControllerOptions Options(UsbDeviceCatalogue& catalogue) {
        ControllerOptions options = station.Options();
        options.catalogue = &catalogue;
        // USB sources use the simulated video system; every other kind falls back to the normal
        // frame-source factory.
        options.sourceFactory = [system = system](int kind) -> std::unique_ptr<CVideoBaseClass> {
            if (kind == kSourceKindUsb)
                return std::make_unique<CUSBCamra>(system);
            return CreateFrameSource(kind);
        };
        return options;
    }
};

bool ShowsFrames(MainController& controller) {
    // Pumps Qt events until the document camera yields a non-empty frame; the facade is null while
    // no camera is attached.
    return ServeEventsUntil([&] {
        CLumigrabClass* document = controller.Facade(DeviceRole::Document);
        cv::Mat frame;
        if (document)
            document->GetFrame(frame);
        return !frame.empty();
    });
}

bool Said(const RecordingUiPort& ui, const std::string& text) {
    return std::any_of(ui.messages.begin(), ui.messages.end(),
                       [&](const auto& message) { return message.text == text; });
}

TEST(UsbStation, PreviewCaptureUnplugAndReplug) {
    UsbStation rig;
    const int camera = rig.system->AddCamera(Webcam("046d", "1-2"));
    UsbDeviceCatalogue catalogue("", "", rig.station.ProgramFolder(), rig.system);
    MainController controller(rig.ui, rig.Options(catalogue));
    ASSERT_EQ(controller.Start(), StartupStatus::Ready);
    // The lower-case vendor id "046d" is stored upper-case, and modelCode -1 marks a camera
    // without a catalogue entry.
    EXPECT_EQ(controller.Settings().documentDevice.vendorId, "046D");
    EXPECT_EQ(controller.Settings().documentDevice.modelCode, -1);
    ASSERT_TRUE(ShowsFrames(controller));

    bool finished = false;
    QObject::connect(&controller, &MainController::captureFinished,
                     [&finished](bool) { finished = true; });
    controller.Capture();
    ASSERT_TRUE(ServeEventsUntil([&] { return finished; }));
    // The first capture with default settings is named from the default prefix and index 0.
    EXPECT_TRUE(std::filesystem::is_regular_file(rig.station.StorageFolder() / "IMG00000.jpg"));

    DeviceChangeMonitor monitor(rig.system);
    ASSERT_TRUE(monitor.Start([&controller](const DeviceChange&) {
        // Queued, so OnDeviceChange runs later in the controller's event loop rather than inside
        // the monitor callback.
        QMetaObject::invokeMethod(&controller, &MainController::OnDeviceChange,
                                  Qt::QueuedConnection);
    }));
    rig.system->Unplug(camera);
    const std::string unplugged = "USB connection is not reliable, please check!";
    ASSERT_TRUE(ServeEventsUntil([&] { return Said(rig.ui, unplugged); }));
    EXPECT_EQ(controller.Facade(DeviceRole::Document), nullptr);

    rig.system->Replug(camera);
    ASSERT_TRUE(ServeEventsUntil([&] { return controller.Facade(DeviceRole::Document); }));
    EXPECT_TRUE(ShowsFrames(controller));
    // The unplug message must be shown exactly once across the unplug and the replug.
    EXPECT_EQ(std::count_if(rig.ui.messages.begin(), rig.ui.messages.end(),
                            [&](const auto& m) { return m.text == unplugged; }),
              1);
    monitor.Stop();
    controller.Shutdown();
}

TEST(UsbStation, ChosenCameraIsRememberedInSysIni) {
    UsbStation rig;
    rig.system->AddCamera(Webcam("1111", "1-1"));
    rig.system->AddCamera(Webcam("2222", "1-2"));
    {
        // With this path, the second camera (vendor 2222) becomes the document camera, and
        // Shutdown stores the path in Sys.ini.
        UsbDeviceCatalogue catalogue("/dev/video2", "", rig.station.ProgramFolder(), rig.system);
        MainController controller(rig.ui, rig.Options(catalogue));
        ASSERT_EQ(controller.Start(), StartupStatus::Ready);
        EXPECT_EQ(controller.Settings().documentDevice.vendorId, "2222");
        controller.Shutdown();
    }
    IniFile file;
    ASSERT_TRUE(file.SetPath(rig.station.SettingsFile()));
    EXPECT_EQ(file.ReadString("Device", "DocCamera"), "/dev/video2");
}

TEST(UsbStation, SecondCameraBeyondTheBusBandwidthIsReported) {
    UsbStation rig;
    // Turns off the two-camera view at start, so the failure only appears when ShowRole asks for
    // it.
    rig.station.Set("IMAGE", "2IMAGEIN1", "0");
    // The document camera streams its stored size uncompressed.
    rig.station.Set("IMAGE", "DocCamWidth", "640");
    rig.station.Set("IMAGE", "DocCamHeight", "480");
    // Catalogue entry that makes the camera with vendor 2222 and product 0001 a portrait device.
    std::ofstream(rig.station.ProgramFolder() / "VideoDevices.txt") << "POR-01 2222 0001\n";
    // A YUYV stream takes 640 × 480 × 2 bytes × 30 = 18,432,000 bytes per second, and two need
    // 36,864,000.
    rig.system->SetBusBandwidth(25e6);  // one 640 x 480 YUYV stream at 30 frames, not two
    rig.system->AddCamera(Webcam("1111", "1-1"));
    FakeCameraSpec portrait = Webcam("2222", "1-2");
    portrait.pid = "0001";
    portrait.formats = {{V4L2_PIX_FMT_YUYV, 640, 480}};
    portrait.frameRates = {30};
    rig.system->AddCamera(portrait);
    UsbDeviceCatalogue catalogue("", "", rig.station.ProgramFolder(), rig.system);
    MainController controller(rig.ui, rig.Options(catalogue));
    ASSERT_EQ(controller.Start(), StartupStatus::Ready);
    ASSERT_NE(controller.Facade(DeviceRole::Portrait), nullptr);
    // Asking for the two-camera view fails, and the bandwidth message below is shown.
    EXPECT_FALSE(controller.ShowRole(3));
    EXPECT_TRUE(Said(rig.ui,
                     "USB data transfer rate is low, or POR-device is be used by other "
                     "programs, failed to start 2-devices mode"));
    controller.Shutdown();
}

// A camera the catalogue does not know lists a small size first: without a stored size it starts
// at its largest compressed size; a stored size (with its stream format) is kept.
struct StartSizeCase {
    const char* name;
    const char* storedWidth;
    const char* storedHeight;
    cv::Size running;
};

class UsbStartSizeTest : public ::testing::TestWithParam<StartSizeCase> {};

TEST_P(UsbStartSizeTest, UnknownCameraStartsAtTheStoredOrItsLargestCompressedSize) {
    UsbStation rig;
    rig.station.Set("IMAGE", "DocCamWidth", GetParam().storedWidth);
    rig.station.Set("IMAGE", "DocCamHeight", GetParam().storedHeight);
    // Prefers compressed streams, so the largest MJPEG size wins over the first-listed 320 × 240.
    rig.station.Set("OTHER", "MJPGMODE", "TRUE");
    FakeCameraSpec spec = Webcam("046d", "1-2");
    spec.formats = {{V4L2_PIX_FMT_MJPEG, 320, 240},
                    {V4L2_PIX_FMT_MJPEG, 800, 600},
                    {V4L2_PIX_FMT_MJPEG, 640, 480},
                    {V4L2_PIX_FMT_YUYV, 320, 240}};
    rig.system->AddCamera(spec);
    UsbDeviceCatalogue catalogue("", "", rig.station.ProgramFolder(), rig.system);
    MainController controller(rig.ui, rig.Options(catalogue));
    ASSERT_EQ(controller.Start(), StartupStatus::Ready);
    ASSERT_TRUE(ShowsFrames(controller));
    int width = 0, height = 0;
    controller.Facade(DeviceRole::Document)->GetResolution(width, height);
    EXPECT_EQ(cv::Size(width, height), GetParam().running);
    // The size actually running is written back into the record's document device.
    EXPECT_EQ(controller.Settings().documentDevice.captureWidth, GetParam().running.width);
    controller.Shutdown();
}

INSTANTIATE_TEST_SUITE_P(Stored, UsbStartSizeTest,
                         ::testing::Values(StartSizeCase{"Nothing", "-1", "-1", {800, 600}},
                                           StartSizeCase{
                                               "CompressedSize", "640", "480", {640, 480}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumigrab::testing
