// The desktop program's controller without a window: start-up, captures with the virtual
// camera, the thumbnail strip, the camera controls and the device modes.
#include "ControllerFixture.h"

#include "app/IniFile.h"
#include "camera/LumigrabClass.h"
#include "preview/ShowVideoPro.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

namespace lumigrab::testing {
namespace {

// Registered at static initialisation, so googletest sets the environment up before the first test
// and owns it from then on.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// True when any recorded message contains part as a substring; neither the order nor the number of
// messages is checked.
bool Mentions(const RecordingUiPort& ui, const std::string& part) {
    for (const auto& message : ui.messages) {
        if (message.text.find(part) != std::string::npos)
            return true;
    }
    return false;
}

// Runs one capture to its end.
void CaptureAndWait(MainController& controller) {
    // The connection is made before Capture so that an early finish is not missed, and it is
    // removed before returning so that the lambda never touches the local flag after it is gone.
    bool finished = false;
    auto connection = QObject::connect(&controller, &MainController::captureFinished,
                                       [&finished](bool) { finished = true; });
    controller.Capture();
    // An ASSERT here returns only from this helper, so the calling test goes on after a timeout.
    ASSERT_TRUE(ServeEventsUntil([&] { return finished; }));
    QObject::disconnect(connection);
    // Thumbnails arrive just before the end of the capture; serve what is left.
    QCoreApplication::processEvents();
}

// With the branding file removed before construction, Start stops with BrandingMissing, shows
// exactly one message naming the expected file's full path, and creates no document facade.
TEST(ControllerStartUp, MissingBrandingFileIsNamedAndStopsTheStart) {
    Station station;
    std::filesystem::remove(station.ProgramFolder() / kBrandingFileName);
    RecordingUiPort ui;
    MainController controller(ui, station.Options());
    EXPECT_EQ(controller.Start(), StartupStatus::BrandingMissing);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find((station.ProgramFolder() / "data.dat").string()),
              std::string::npos);
    EXPECT_EQ(controller.Facade(DeviceRole::Document), nullptr);
}

// Keeping half of the encoded bytes makes the file end inside the logo data, and the single
// message must give that reason.
TEST(ControllerStartUp, DamagedBrandingFileIsNamedWithItsFault) {
    Station station;
    BrandingRecord branding;
    branding.logo = cv::Mat(30, 40, CV_8UC3, cv::Scalar::all(7));
    std::vector<std::uint8_t> bytes = EncodeBranding(branding);
    bytes.resize(bytes.size() / 2);  // cut inside the logo
    station.WriteBranding(bytes);
    RecordingUiPort ui;
    MainController controller(ui, station.Options());
    EXPECT_EQ(controller.Start(), StartupStatus::BrandingDamaged);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("damaged (the file ends inside the logo)"),
              std::string::npos);
}

// The storage path runs through a plain file, yet Start still reports Ready, and a message names
// the full unusable path.
TEST(ControllerStartUp, UnusableStorageFolderIsReportedAndTheStartGoesOn) {
    Station station;
    // A folder below a plain file can never be made, whoever runs the test.
    std::ofstream(station.Folder() / "plain-file") << "x";
    station.Set("FILE", "FOLDPATH", (station.Folder() / "plain-file" / "captures").string());
    RecordingUiPort ui;
    ControllerOptions options = station.DemoOptions();
    MainController controller(ui, options);
    EXPECT_EQ(controller.Start(), StartupStatus::Ready);
    EXPECT_TRUE(Mentions(ui, (station.Folder() / "plain-file" / "captures").string()));
}

// With no camera found, Start asks one question that begins with the connection hint. The scripted
// yes accepts the virtual camera, giving a document facade in device mode 0.
TEST(ControllerStartUp, NoCameraSaysSoAndOffersTheVirtualOne) {
    Station station;
    RecordingUiPort ui;
    ui.ScriptAnswer(true);
    MainController controller(ui, station.Options());
    EXPECT_EQ(controller.Start(), StartupStatus::Ready);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].rfind("Please check whether the device is properly connected", 0),
              0u);
    EXPECT_NE(controller.Facade(DeviceRole::Document), nullptr);
    EXPECT_EQ(controller.State().deviceMode, 0);
    // No size stored: the splash waits for the camera's own 640 pixels of width.
    EXPECT_EQ(controller.SplashTime(), std::chrono::milliseconds(320));
}

// Naming demo as the document camera in the settings selects the virtual source directly, so no
// question is asked.
TEST(ControllerStartUp, SysIniNamesTheDocumentCamera) {
    Station station;
    station.Set("Device", "DocCamera", "demo");
    RecordingUiPort ui;  // no answer scripted: a question would decline the virtual camera
    MainController controller(ui, station.Options());
    EXPECT_EQ(controller.Start(), StartupStatus::Ready);
    EXPECT_TRUE(ui.questions.empty());
    ASSERT_NE(controller.Facade(DeviceRole::Document), nullptr);
    EXPECT_EQ(controller.Facade(DeviceRole::Document)->SourceKind(), kSourceKindVirtual);
}

// The unscripted answer declines, so Start ends with NoCamera after exactly one question.
TEST(ControllerStartUp, DecliningTheVirtualCameraEndsTheStart) {
    Station station;
    RecordingUiPort ui;
    MainController controller(ui, station.Options());
    EXPECT_EQ(controller.Start(), StartupStatus::NoCamera);
    EXPECT_EQ(ui.questions.size(), 1u);
}

// The display records each turn it is given. A stored 270 must arrive as a single turn of 270, and
// the facade must report rotation 270.
TEST(ControllerStartUp, StoredRotationOf270ReplaysAsOneLeftTurn) {
    Station station;
    station.Set("OTHER", "ROTATION", "270");
    RecordingUiPort ui;
    TurnRecordingDisplay display;
    ControllerOptions options = station.DemoOptions();
    {
        MainController controller(ui, options);
        controller.SetPreviewDisplay(DeviceRole::Document, &display);
        ASSERT_EQ(controller.Start(), StartupStatus::Ready);
        EXPECT_EQ(display.turns, std::vector<int>{270});
        EXPECT_EQ(controller.Facade(DeviceRole::Document)->Rotation(), 270);
    }
    // The start rotation stays stored for the next start.
    IniFile file;
    // A fresh IniFile rereads the file after the controller is destroyed, so the check covers what
    // shutdown left on disk.
    ASSERT_TRUE(file.SetPath(station.SettingsFile()));
    EXPECT_EQ(file.ReadString("OTHER", "ROTATION"), "270");
}

// In multi-document mode the output choice is disabled, barcode recognition is ticked but locked,
// and RECOGNIZE is on in the settings. Ticking OnePdf afterwards leaves outputTicked[2] clear.
TEST(ControllerStartUp, MultiDocumentHoldsCollectingOffAndRecognitionOn) {
    Station station;
    station.Set("IMAGE", "MULTIDOC", "TRUE");
    RecordingUiPort ui;
    ControllerOptions options = station.DemoOptions();
    MainController controller(ui, options);
    ASSERT_EQ(controller.Start(), StartupStatus::Ready);
    const MainWindowState& state = controller.State();
    EXPECT_FALSE(state.outputEnabled);
    EXPECT_TRUE(state.barcodeTicked);
    EXPECT_FALSE(state.barcodeEnabled);
    EXPECT_TRUE(controller.Settings().RECOGNIZE);
    controller.SetOutputCheck(static_cast<int>(OutputCheck::OnePdf), true);
    EXPECT_FALSE(controller.State().outputTicked[2]);
}

// INDEX 7 gives the file name IMG00007.jpg, with the number padded to five digits. Afterwards the
// index is 8 both in the window state and in the settings file, and the first thumbnail shows the
// new file.
TEST(ControllerCapture, DemoCaptureWritesTheNextNumberedFileAndAdvancesTheIndex) {
    Station station;
    station.Set("IMAGE", "INDEX", "7");
    RecordingUiPort ui;
    ControllerOptions options = station.DemoOptions();
    MainController controller(ui, options);
    ASSERT_EQ(controller.Start(), StartupStatus::Ready);
    CaptureAndWait(controller);
    EXPECT_TRUE(std::filesystem::is_regular_file(station.StorageFolder() / "IMG00007.jpg"));
    EXPECT_EQ(controller.State().index, 8);
    EXPECT_FALSE(controller.IsCapturing());
    IniFile file;
    ASSERT_TRUE(file.SetPath(station.SettingsFile()));
    EXPECT_EQ(file.ReadString("IMAGE", "INDEX"), "8");
    EXPECT_EQ(controller.Thumbnail(0).file, station.StorageFolder() / "IMG00007.jpg");
    EXPECT_FALSE(controller.Thumbnail(0).picture.empty());
}

// TypeofImageName 2 makes each capture ask for a free name. The first capture gets "page one" and
// saves page one.jpg. The second gets no name, finishes with false and writes nothing, so the
// index advances only once, from 0 to 1.
TEST(ControllerCapture, FreeNameIsAskedOnTheControllersThreadDuringTheCapture) {
    Station station;
    station.Set("FILE", "TypeofImageName", "2");
    RecordingUiPort ui;
    ui.ScriptFreeName(std::string("page one"));
    ui.ScriptFreeName(std::nullopt);  // the second capture is cancelled
    ControllerOptions options = station.DemoOptions();
    MainController controller(ui, options);
    ASSERT_EQ(controller.Start(), StartupStatus::Ready);
    std::vector<bool> saved;
    QObject::connect(&controller, &MainController::captureFinished,
                     [&saved](bool written) { saved.push_back(written); });
    controller.Capture();
    controller.Capture();
    ASSERT_TRUE(ServeEventsUntil([&] { return saved.size() == 2; }));
    EXPECT_EQ(saved, (std::vector<bool>{true, false}));
    EXPECT_EQ(ui.freeNameRequests.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_regular_file(station.StorageFolder() / "page one.jpg"));
    EXPECT_EQ(controller.State().index, 1);
}

TEST(ControllerCapture, StripShowsTheLastFourCapturesOldestAtTheTop) {
    Station station;
    RecordingUiPort ui;
    ControllerOptions options = station.DemoOptions();
    MainController controller(ui, options);
    ASSERT_EQ(controller.Start(), StartupStatus::Ready);
    // Five requests at once: they run one after the other.
    int finished = 0;
    QObject::connect(&controller, &MainController::captureFinished,
                     [&finished](bool) { ++finished; });
    for (int i = 0; i < 5; ++i)
        controller.Capture();
    ASSERT_TRUE(ServeEventsUntil([&] { return finished == 5; }));
    QCoreApplication::processEvents();
    // The default INDEX of 0 names the five files IMG00000 to IMG00004, so the four slots hold
    // numbers 1 to 4 and IMG00000 has dropped off.
    for (int position = 0; position < 4; ++position) {
        const std::string name = "IMG0000" + std::to_string(position + 1) + ".jpg";
        EXPECT_EQ(controller.Thumbnail(position).file, station.StorageFolder() / name) << position;
    }
    // Deleting slot 1 removes its file from disk and empties the slot without moving later slots
    // up, as slot 3 still holds IMG00004.
    controller.DeleteThumbnail(1);
    EXPECT_FALSE(std::filesystem::exists(station.StorageFolder() / "IMG00002.jpg"));
    EXPECT_FALSE(controller.Thumbnail(1).Filled());
    EXPECT_EQ(controller.Thumbnail(3).file, station.StorageFolder() / "IMG00004.jpg");
}

// IMG_FORMAT 6 stores a Targa file. The thumbnail still gets a picture, and no JPEG is left beside
// the Targa file.
TEST(ControllerCapture, TargaCaptureShowsItsThumbnailFromTheCopyItRemoves) {
    Station station;
    station.Set("IMAGE", "IMG_FORMAT", "6");
    RecordingUiPort ui;
    ControllerOptions options = station.DemoOptions();
    MainController controller(ui, options);
    ASSERT_EQ(controller.Start(), StartupStatus::Ready);
    CaptureAndWait(controller);
    EXPECT_TRUE(std::filesystem::is_regular_file(station.StorageFolder() / "IMG00000.tga"));
    EXPECT_FALSE(std::filesystem::exists(station.StorageFolder() / "IMG00000.jpg"));
    EXPECT_EQ(controller.Thumbnail(0).file, station.StorageFolder() / "IMG00000.tga");
    EXPECT_FALSE(controller.Thumbnail(0).picture.empty());
}

// Capture as PDF and Copy asked for while another command runs wait their turn; Copy's print
// job runs on the controller's thread while its print file exists.
TEST(ControllerCapture, CaptureAsPdfThenCopyLeaveOnlyThePdf) {
    Station station;
    RecordingUiPort ui;
    ControllerOptions options = station.DemoOptions();
    std::vector<std::filesystem::path> printed;
    bool printedHere = false;
    bool fileThere = false;
    // The hook records the file, whether it runs on the application's main thread, and whether the
    // file exists at that moment; returning true reports the print as done.
    options.print = [&](const SystemSettings&, const std::filesystem::path& file) {
        printed.push_back(file);
        printedHere = QThread::currentThread() == QCoreApplication::instance()->thread();
        fileThere = std::filesystem::is_regular_file(file);
        return true;
    };
    MainController controller(ui, options);
    ASSERT_EQ(controller.Start(), StartupStatus::Ready);
    int finished = 0;
    QObject::connect(&controller, &MainController::captureFinished,
                     [&finished](bool) { ++finished; });
    // Both commands are requested at once, and the second waits for the first; the two finishes
    // are counted together.
    controller.CaptureAsPdf();
    controller.Copy();
    ASSERT_TRUE(ServeEventsUntil([&] { return finished == 2; }));
    QCoreApplication::processEvents();
    // The folder must end up holding only the PDF, so Copy's BMP print file is gone as well.
    const std::filesystem::path pdf = station.StorageFolder() / "IMG00000.pdf";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(station.StorageFolder()))
        files.push_back(entry.path());
    EXPECT_EQ(files, std::vector<std::filesystem::path>{pdf});
    // The PDF fills slot 0 and Copy adds no thumbnail, and the index moves only once, to 1.
    EXPECT_EQ(controller.Thumbnail(0).file, pdf);
    EXPECT_FALSE(controller.Thumbnail(0).picture.empty());
    EXPECT_FALSE(controller.Thumbnail(1).Filled());
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].extension(), ".bmp");
    EXPECT_TRUE(printedHere);
    EXPECT_TRUE(fileThere);
    EXPECT_EQ(controller.State().index, 1);
}

// With usbPlugged cleared during a capture, OnDeviceChange drops the document facade and sets
// layout mode -1, and of two notices only the first adds a message. The running capture still
// finishes, and a later Capture starts nothing.
TEST(ControllerHotPlug, CameraPulledMidCaptureIsToldOnceAndComesBackWhenPluggedIn) {
    Station station;
    RecordingUiPort ui;
    OneCameraCatalogue catalogue;
    ControllerOptions options = station.Options();
    options.catalogue = &catalogue;
    MainController controller(ui, options);
    ASSERT_EQ(controller.Start(), StartupStatus::Ready);
    ASSERT_EQ(controller.State().deviceMode, 0);
    bool finished = false;
    QObject::connect(&controller, &MainController::captureFinished,
                     [&finished](bool) { finished = true; });
    controller.Capture();
    *station.usbPlugged = false;
    controller.OnDeviceChange();
    controller.OnDeviceChange();  // a second notice for the same removal changes nothing
    EXPECT_EQ(controller.Facade(DeviceRole::Document), nullptr);
    EXPECT_EQ(controller.Layout().mode, -1);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(Mentions(ui, "USB connection is not reliable, please check!"));
    ASSERT_TRUE(ServeEventsUntil([&] { return finished; }));
    controller.Capture();  // no camera: nothing happens
    EXPECT_FALSE(controller.IsCapturing());

    *station.usbPlugged = true;
    // Once usbPlugged is set again, the next notice restores the facade in mode 0 with no crop
    // button ticked.
    controller.OnDeviceChange();
    EXPECT_NE(controller.Facade(DeviceRole::Document), nullptr);
    EXPECT_EQ(controller.State().deviceMode, 0);
    EXPECT_EQ(controller.State().cropTicked, static_cast<int>(CropButton::None));
}

// A watch that reports what the test tells it to and remembers being stopped.
struct ScriptedWatch : IOrientationWatch {
    // Keeps a pointer to the test's flag and sets it from the destructor, so destroying the watch
    // is what the test sees as stopping. The flag must outlive the watch; the test declares it
    // before the controller.
    explicit ScriptedWatch(bool* stopped) : stopped_(stopped) {}
    ~ScriptedWatch() override { *stopped_ = true; }
    bool* stopped_;
};

// DOCCHECK TRUE makes Start create the watch through the hook, which keeps the reports the
// controller hands over. A report of 90 must bring the document facade to rotation 270 within five
// seconds, and Shutdown must destroy the watch.
TEST(ControllerOrientation, DetectedAngleTurnsTheDocumentBackAndShutdownStopsTheWatch) {
    Station station;
    station.Set("IMAGE", "DOCCHECK", "TRUE");
    RecordingUiPort ui;
    ControllerOptions options = station.DemoOptions();
    OrientationReports reports;
    bool stopped = false;
    options.orientationWatch = [&](CLumigrabClass&, OrientationReports given) {
        reports = std::move(given);
        return std::make_unique<ScriptedWatch>(&stopped);
    };
    MainController controller(ui, options);
    ASSERT_EQ(controller.Start(), StartupStatus::Ready);
    ASSERT_TRUE(reports.detected);
    reports.detected(90);  // as from the watch's own thread: handled on the controller's
    ASSERT_TRUE(
        ServeEventsUntil([&] { return controller.Facade(DeviceRole::Document)->Rotation() == 270; },
                         std::chrono::seconds(5)));
    controller.Shutdown();
    EXPECT_TRUE(stopped);
}

// The stored value 10,20,300,400 holds two corners, read as a box of 290 by 380. After the box is
// moved to 50,60 with a size of 200 by 100, destruction stores 50,60,250,160, the far corner being
// x plus width and y plus height.
TEST(ControllerShutdown, CropBoxComesBackAndIsStoredWhereItWasLeft) {
    Station station;
    station.Set("IMAGE", "CUTPAGETYPE", "2");
    station.Set("POSITION", "Document", "10,20,300,400");
    RecordingUiPort ui;
    ControllerOptions options = station.DemoOptions();
    {
        MainController controller(ui, options);
        ASSERT_EQ(controller.Start(), StartupStatus::Ready);
        CLumigrabClass* document = controller.Facade(DeviceRole::Document);
        cv::Rect box;
        ASSERT_TRUE(document->GetCropRect(box));
        EXPECT_EQ(box, cv::Rect(10, 20, 290, 380));
        document->Preview()->SetCropBox({50, 60, 200, 100}, false);
    }
    IniFile file;
    ASSERT_TRUE(file.SetPath(station.SettingsFile()));
    EXPECT_EQ(file.ReadString("POSITION", "Document"), "50,60,250,160");
    EXPECT_EQ(file.ReadString("IMAGE", "CUTPAGETYPE"), "2");
}

// The portrait camera's list of applied resolutions is cleared first. Changing only the width by
// 16 must not restart the camera, while setting both width and height applies 1024 by 768 once and
// shows no message.
TEST(ControllerSettings, PortraitCameraRestartsOnlyWhenBothSidesOfItsSizeChange) {
    Station station;
    RecordingUiPort ui;
    ControllerOptions options = station.Options();
    options.portraitCamera = "demo";
    MainController controller(ui, options);
    ASSERT_EQ(controller.Start(), StartupStatus::Ready);
    ASSERT_EQ(controller.State().deviceMode, 1);
    auto* camera =
        dynamic_cast<ExposureCamera*>(controller.Facade(DeviceRole::Portrait)->MainSource());
    ASSERT_NE(camera, nullptr);
    camera->resolutions.clear();

    SystemSettings confirmed = controller.Settings();
    confirmed.portraitDevice.captureWidth += 16;
    controller.ApplySettings(confirmed);
    EXPECT_TRUE(camera->resolutions.empty());

    confirmed.portraitDevice.captureWidth = 1024;
    confirmed.portraitDevice.captureHeight = 768;
    controller.ApplySettings(confirmed);
    EXPECT_EQ(camera->resolutions, (std::vector<cv::Size>{{1024, 768}}));
    EXPECT_TRUE(ui.messages.empty());
}

// The stored 250 is loaded at start-up. The file check compares only the first two characters, so
// any decimal formatting of -1 passes.
TEST(ControllerSettings, ConfirmedDialogStoresTheResolutionOfThisRunsCalibration) {
    Station station;
    station.Set("IMAGE", "REFDPI", "250.000000");
    RecordingUiPort ui;
    ControllerOptions options = station.DemoOptions();
    MainController controller(ui, options);
    ASSERT_EQ(controller.Start(), StartupStatus::Ready);
    EXPECT_FLOAT_EQ(controller.Settings().REFDPI, 250.0f);
    // No calibration in this run: OK stores -1.
    controller.ConfirmSettings(controller.Settings());
    EXPECT_FLOAT_EQ(controller.Settings().REFDPI, -1.0f);
    IniFile file;
    ASSERT_TRUE(file.SetPath(station.SettingsFile()));
    EXPECT_EQ(file.ReadString("IMAGE", "REFDPI").substr(0, 2), "-1");
}

// Start-up messages are cleared first so that only the calibration's own message is counted, and
// confirming afterwards still stores -1.
TEST(ControllerSettings, FailedCalibrationShowsItsMessageAndKeepsTheResolution) {
    Station station;
    RecordingUiPort ui;
    ControllerOptions options = station.DemoOptions();  // a page, not a card
    MainController controller(ui, options);
    ASSERT_EQ(controller.Start(), StartupStatus::Ready);
    ui.messages.clear();
    EXPECT_FALSE(controller.CalibrateDocument());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "DPI校准失败，请重试");
    controller.ConfirmSettings(controller.Settings());
    EXPECT_FLOAT_EQ(controller.Settings().REFDPI, -1.0f);
}

// Manual exposure starts at 10. Each notification moves one step towards the slider's 20 rather
// than jumping to it, so three notifications write 11, 12 and 13. Turning automatic on makes the
// last write 10 and disables the slider.
TEST(ControllerCamera, ExposureSliderMovesOneUnitPerNotification) {
    Station station;
    station.Set("Camera", "AutoExposure", "false");
    station.Set("Camera", "Exposure", "10");
    RecordingUiPort ui;
    ControllerOptions options = station.DemoOptions();
    MainController controller(ui, options);
    ASSERT_EQ(controller.Start(), StartupStatus::Ready);
    EXPECT_TRUE(controller.State().exposure.sliderEnabled);
    station.exposureWrites->clear();
    for (int notification = 0; notification < 3; ++notification)
        controller.ExposureSliderMoved(20);
    EXPECT_EQ(*station.exposureWrites, (std::vector<long>{11, 12, 13}));
    EXPECT_EQ(controller.State().exposure.value, 13);
    controller.SetAutoExposure(true);
    EXPECT_EQ(station.exposureWrites->back(), 10);
    EXPECT_FALSE(controller.State().exposure.sliderEnabled);
}

// With default settings exposure is automatic, and the first write at start-up is 31, which the
// test's name calls one above the range.
TEST(ControllerCamera, AutomaticExposureAtStartUpSetsOneAboveTheRange) {
    Station station;
    RecordingUiPort ui;
    ControllerOptions options = station.DemoOptions();
    MainController controller(ui, options);
    ASSERT_EQ(controller.Start(), StartupStatus::Ready);
    ASSERT_FALSE(station.exposureWrites->empty());
    EXPECT_EQ(station.exposureWrites->front(), 31);
    EXPECT_TRUE(controller.State().exposure.automatic);
}

// With only a portrait camera, Start picks mode 1 and Switch leaves it there. The portrait preview
// is shown filling the whole area set before Start, and crop choice 1 is disabled.
TEST(ControllerModes, SwitchWithOnlyAPortraitCameraStaysOnThePortrait) {
    Station station;
    RecordingUiPort ui;
    ControllerOptions options = station.Options();
    options.portraitCamera = "demo";
    MainController controller(ui, options);
    controller.SetPreviewArea({10, 20, 800, 600});
    ASSERT_EQ(controller.Start(), StartupStatus::Ready);
    EXPECT_EQ(controller.State().deviceMode, 1);
    controller.Switch();
    EXPECT_EQ(controller.State().deviceMode, 1);
    EXPECT_TRUE(controller.Layout().Of(DeviceRole::Portrait).shown);
    EXPECT_EQ(controller.Layout().Of(DeviceRole::Portrait).rect, cv::Rect(10, 20, 800, 600));
    // Automatic cropping is for the document camera only.
    EXPECT_FALSE(controller.State().cropEnabled[1]);
}

// With 2IMAGEIN1 stored as 0 and both cameras virtual, three presses from mode 0 visit 1, then 3,
// then 0 again, so mode 2 never appears in this cycle.
TEST(ControllerModes, SwitchCyclesDocumentPortraitAndBoth) {
    Station station;
    station.Set("IMAGE", "2IMAGEIN1", "0");
    RecordingUiPort ui;
    ControllerOptions options = station.DemoOptions();
    options.portraitCamera = "demo";
    MainController controller(ui, options);
    controller.SetPreviewArea({0, 0, 1000, 800});
    ASSERT_EQ(controller.Start(), StartupStatus::Ready);
    std::vector<int> modes{controller.State().deviceMode};
    for (int press = 0; press < 3; ++press) {
        controller.Switch();
        modes.push_back(controller.State().deviceMode);
    }
    EXPECT_EQ(modes, (std::vector<int>{0, 1, 3, 0}));
}

}  // namespace
}  // namespace lumigrab::testing
