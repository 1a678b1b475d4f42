/*
 * Runs the capture program's main window. It starts up from the branding file and Sys.ini, opens
 * the document, portrait and additional cameras, lays out their previews by device mode, and turns
 * the control panel's buttons into camera and record changes. MainController keeps two views of
 * the user's choices: the settings record settings_, which is saved to Sys.ini, and the control
 * state state_, which the window shows. ReadControlsFromRecord and RefreshRecordFromControls move
 * values between them. Start must succeed before captures, layout changes and hot-plug handling
 * take effect. A capture copies the record and the camera handles, runs RunCapture on a worker
 * thread and returns through a queued FinishCapture, which starts the next queued request;
 * Shutdown, also run by the destructor, waits for it, stores crop boxes and the record, then
 * releases the cameras.
 */
#include "app/MainController.h"

#include "app/BarcodeStage.h"
#include "app/CaptureCommand.h"
#include "app/DeviceCapabilities.h"
#include "app/DpiCalibrationCommand.h"
#include "app/FacadeCaptureSource.h"
#include "app/MainWindowTexts.h"
#include "app/StandardPaths.h"
#include "app/UiThreadPort.h"
#include "camera/CameraSource.h"
#include "camera/LumigrabClass.h"
#include "camera/usb/UsbCamra.h"
#include "preview/ShowVideoPro.h"

#include <linux/videodev2.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

namespace lumigrab {
namespace {

// Property numbers passed to the facade's camera-property reads, writes and range queries for
// exposure and focus.
constexpr long kExposureProperty = 4;
constexpr long kFocusProperty = 6;
// Exposure value a camera takes as "automatic" when the auto box is ticked.
constexpr long kAutomaticExposureValue = 10;
// Outline thresholds passed to SetAutoDetect. Automatic detection on the document camera uses the
// lower one; detection on any other role, and every call that turns detection off, uses the higher
// one.
constexpr float kDocumentOutlineThreshold = 0.01f;
constexpr float kCompanionOutlineThreshold = 0.03f;
// Image properties 0 to 9 (brightness ... gain) are set to their defaults at start-up.
constexpr long kImagePropertyCount = 10;
// Compared with PropertyRange::flags and with the flags a property read returns. At start-up,
// image properties whose range reports kManualFlag get their default value. Exposure counts as
// automatic only when its read flags equal kAutomaticFlag.
constexpr long kManualFlag = 2;
constexpr long kAutomaticFlag = 1;

// Position of a role in the per-role arrays of Impl, each of which has kRoleCount entries.
int Index(DeviceRole role) {
    return static_cast<int>(role);
}

// A size below 1 was never stored: the camera starts at its own default.
void SetStartResolution(CLumigrabClass& facade, const cv::Size& size) {
    // Example: {0, 0} or {1920, 0} leaves the camera's resolution alone; {1920, 1080} is passed
    // on.
    if (size.width >= 1 && size.height >= 1)
        facade.SetResolution(size.width, size.height);
}

// The branding file in the program's folder (beside the executable unless told), else in the
// installed data folder; the first place when it is in neither (the message names it).
std::filesystem::path BrandingFile(const std::filesystem::path& programFolder) {
    // The error code only keeps exists() from throwing; a check that fails counts as absent.
    std::error_code error;
    std::filesystem::path first;
    // Candidates in order: the given program folder (or the executable's folder when none is
    // given), then the compiled-in data folder. An empty candidate is skipped, so when both are
    // empty the result is an empty path.
    for (const std::filesystem::path& folder :
         {programFolder.empty() ? ExecutableFolder() : programFolder,
          std::filesystem::path(LUMIGRAB_DATA_DIR)}) {
        if (folder.empty())
            continue;
        const std::filesystem::path file = folder / kBrandingFileName;
        if (first.empty())
            first = file;
        if (std::filesystem::exists(file, error))
            return file;
    }
    return first;
}

// The language stored in Sys.ini, read without creating or changing anything: the branding
// message comes before the settings are loaded.
int StoredLanguage(const std::filesystem::path& settingsFile) {
    // A settings file whose path cannot be set falls back to Simplified Chinese, which the
    // branding message then uses.
    IniFile file;
    if (!file.SetPath(settingsFile))
        return kSimplifiedChinese;
    return LanguageFromCode(file.ReadString("Language", "Current"));
}

bool FolderIsWritable(const std::filesystem::path& folder) {
    std::error_code error;
    // X_OK as well as W_OK: on POSIX a directory needs search permission besides write permission
    // before files can be created in it.
    return std::filesystem::is_directory(folder, error) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::vector<std::string> SplitChoices(const std::string& list) {
    // Splits on '|' and drops empty pieces. Example "a||b|": "a" from 0 to 1, an empty piece at 2
    // that is skipped, "b" from 3 to 4, and an empty tail at 5, giving {"a", "b"}. The loop runs
    // while start <= size so that a last piece without a trailing bar is still taken. An empty
    // list gives no items.
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find('|', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            items.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

// What a capture hands back besides its files: thumbnails are read and reduced on the worker,
// then added to the strip on the user-interface thread.
class WorkerFollowUp : public ICaptureFollowUp {
public:
    // The controller is used only as the target of queued calls, so both callbacks run on the
    // controller's thread whatever thread the capture runs on.
    explicit WorkerFollowUp(MainController& controller,
                            std::function<void(std::filesystem::path, cv::Mat)> addThumbnail)
        : controller_(controller), addThumbnail_(std::move(addThumbnail)) {}

    void AddThumbnail(const std::filesystem::path& file,
                      const std::filesystem::path& displayImage) override {
        // The picture is read and reduced here, on the calling worker thread. A non-empty display
        // image is read in place of the saved file, while the strip still links to the saved file.
        cv::Mat picture = ReducedThumbnail(displayImage.empty() ? file : displayImage);
        // The callback is copied into the queued lambda because this follow-up lives on the
        // worker's stack and may be gone by the time the queued call runs.
        QMetaObject::invokeMethod(
            &controller_, [add = addThumbnail_, file, picture] { add(file, picture); },
            Qt::QueuedConnection);
    }

    void CollectSaved(const CollectedCapture& capture) override {
        // The capture is copied into the lambda, and savedForCollection is emitted from the
        // controller's thread like any other signal of this object.
        MainController* controller = &controller_;
        QMetaObject::invokeMethod(
            controller, [controller, capture] { emit controller->savedForCollection(capture); },
            Qt::QueuedConnection);
    }

private:
    // StartCapture creates the follow-up inside the worker, and FinishCapture joins that worker on
    // the controller's thread.
    MainController& controller_;
    std::function<void(std::filesystem::path, cv::Mat)> addThumbnail_;
};

void TakeStoredCamera(const std::string& stored, std::string& commandLineChoice) {
    // The stored camera is taken only when the command line named none for this role and the
    // stored text parses as a source that is not a USB camera. An unparsable or USB entry leaves
    // the choice as it was. When taken, the stored text is copied whole.
    const std::optional<CameraSource> source = ParseCameraSource(stored);
    if (commandLineChoice.empty() && source && source->kind != kSourceKindUsb)
        commandLineChoice = stored;
}

}  // namespace

// Per-role state indexed with Index(role), plus the worker thread and the capture queue. The
// facades are shared pointers so that a capture can hold its own references.
struct MainController::Impl {
    std::array<std::shared_ptr<CLumigrabClass>, kRoleCount> facades;
    // Preview windows handed in through SetPreviewDisplay and not owned here. A role whose display
    // was never set has a null entry.
    std::array<IPreviewDisplay*, kRoleCount> displays{};
    // Rotation per role in degrees, 0 to 359. Rotate and OnOrientationDetected keep it, and it is
    // replayed after a camera restarts.
    std::array<int, kRoleCount> rotations{};
    // Area the previews are laid out in. documentPreviewRect is the document's rectangle from the
    // last layout that showed it, and ApplySettings reuses it when it restarts that camera.
    cv::Rect previewArea;
    cv::Rect documentPreviewRect;
    // Orientation watch on the document camera, present only while UpdateOrientationWatch wants
    // one.
    std::unique_ptr<IOrientationWatch> orientation;
    // Port through which the worker and the barcode stage report to the UI.
    std::unique_ptr<UiThreadPort> workerPort;
    std::unique_ptr<CBarcodeStage> barcodeStage;  // lives across captures: separator sheets
    // Running capture thread; FinishCapture joins it.
    std::thread worker;
    std::deque<CaptureKind> pendingCaptures;  // commands waiting for the running one
    // started is set once Start has a camera showing. shutDown is set by Shutdown or by a start
    // that ends with no camera; after that, captures and hot-plug events are ignored.
    bool started = false;
    bool shutDown = false;
};

MainController::MainController(IUiPort& ui, ControllerOptions options, QObject* parent)
    : QObject(parent), ui_(ui), options_(std::move(options)), impl_(std::make_unique<Impl>()) {
    // workerPort is made before barcodeStage because the stage keeps a reference to it.
    impl_->workerPort = std::make_unique<UiThreadPort>(ui_, *this);
    impl_->barcodeStage = std::make_unique<CBarcodeStage>(*impl_->workerPort);
}

MainController::~MainController() {
    // Shutdown returns at once when it has already run, so its work is done only once, even after
    // an explicit call.
    Shutdown();
}

void MainController::SetPreviewDisplay(DeviceRole role, IPreviewDisplay* display) {
    // Read when a role's camera is opened (at Start or on hot-plug), so the display should be set
    // before then.
    impl_->displays[Index(role)] = display;
}

void MainController::SetPreviewArea(const cv::Rect& area) {
    impl_->previewArea = area;
    // Lays out the current mode again at once. Before Start, after Shutdown, or while no mode is
    // shown (-1 after the document camera was unplugged), the area is only stored for the next
    // layout.
    if (impl_->started && !impl_->shutDown && state_.deviceMode >= 0)
        ShowRole(state_.deviceMode);
}

CLumigrabClass* MainController::Facade(DeviceRole role) const {
    return impl_->facades[Index(role)].get();
}

// ---------------------------------------------------------------------------------------------
// Start-up

StartupStatus MainController::Start() {
    // An empty settings path in the options means the default Sys.ini location.
    const std::filesystem::path settingsFile =
        options_.settingsFile.empty() ? DefaultSettingsFile() : options_.settingsFile;

    // Without its branding the program does not start; unlike a silent quit, the user learns
    // which file is missing or damaged.
    const std::filesystem::path brandingFile = BrandingFile(options_.programFolder);
    BrandingReadResult branding = ReadBrandingFile(brandingFile);
    if (branding.status != BrandingStatus::Loaded) {
        // The settings are not loaded yet, so the message language is read straight from the file.
        const int language = StoredLanguage(settingsFile);
        const bool missing = branding.status == BrandingStatus::Missing;
        ui_.ShowMessage(MainWindowMessage(missing ? MainWindowText::BrandingMissing
                                                  : MainWindowText::BrandingDamaged,
                                          language, brandingFile.string(), branding.reason),
                        "", MessageIcon::Error);
        // Nothing has been set up yet, so started stays false and capture requests are ignored.
        return missing ? StartupStatus::BrandingMissing : StartupStatus::BrandingDamaged;
    }
    branding_ = std::move(branding.record);

    // The record is loaded first; SetUpEffectiveFolder then works out the storage folder using the
    // clock from the options. A folder that is unusable only warns, and start-up goes on.
    settings_.OpenFile(settingsFile);
    settings_.Load();
    const bool folderReady = SetUpEffectiveFolder(settings_, options_.clock());
    if (!folderReady || !FolderIsWritable(settings_.effectiveFolder)) {
        ui_.ShowMessage(MainWindowMessage(MainWindowText::StorageFolderUnusable, settings_.Current,
                                          settings_.effectiveFolder),
                        "", MessageIcon::Warning);
    }

    // When a catalogue is given, it writes the catalogued cameras' descriptors into the record
    // before anything below reads them.
    if (options_.catalogue)
        options_.catalogue->FillDescriptors(settings_);
    // A camera Sys.ini names that is not a USB camera (those are the catalogue's) fills its
    // role unless the command line named one; the catalogue has just written a USB camera
    // the command line chose into the same key.
    TakeStoredCamera(settings_.DocCamera, options_.documentCamera);
    TakeStoredCamera(settings_.PorCamera, options_.portraitCamera);

    // State is filled from the record before the cameras open, so the crop, output and rotation
    // steps below start from stored values.
    ReadControlsFromRecord();

    // The folder cooperating programs of the same vendor share.
    if (!CreateFolder(DataHome() / "Tamsel Software")) {
        ui_.ShowMessage(MainWindowMessage(MainWindowText::TempFolderFailed, settings_.Current), "",
                        MessageIcon::Warning);
    }

    // Capabilities are adjusted before the cameras open, so opening reads the adjusted descriptor
    // sizes and flags.
    AdjustCapabilities(settings_, options_.catalogue);
    if (!CreateFacades()) {
        // No camera: say so, and offer the virtual one rather than pretend a camera is there.
        const std::string question =
            MainWindowMessage(MainWindowText::NoCamera, settings_.Current) + "\n\n" +
            MainWindowMessage(MainWindowText::OfferVirtualCamera, settings_.Current);
        // A refusal marks the controller as shut down, so the destructor's Shutdown and any later
        // request do nothing.
        if (!ui_.AskYesNo(question, "")) {
            impl_->shutDown = true;
            return StartupStatus::NoCamera;
        }
        // Retry with the document role named "demo", which CreateFacades then opens through
        // OpenNamedCamera.
        options_.documentCamera = "demo";
        if (!CreateFacades()) {
            ui_.ShowMessage(MainWindowMessage(MainWindowText::NoCamera, settings_.Current), "",
                            MessageIcon::Warning);
            impl_->shutDown = true;
            return StartupStatus::NoCamera;
        }
    }
    impl_->started = true;

    if (CLumigrabClass* document = Facade(DeviceRole::Document)) {
        // Focus settling and display margins only touch the document camera. Margins are sent only
        // when at least one of them is non-zero.
        SettleFocus(*document);
        const SystemSettings& s = settings_;
        if (s.CutLeft != 0 || s.CutTop != 0 || s.CutRight != 0 || s.CutBottom != 0)
            document->SetDisplayMargins(s.CutLeft, s.CutTop, s.CutRight, s.CutBottom);
    }
    // true: the stored exposure is pushed to the camera rather than read from it.
    ExposureFromCamera(true);

    // The stored start rotation is replayed through the rotate buttons.
    switch (((settings_.ROTATION % 360) + 360) % 360) {
        // Example: a stored -90 gives ((-90 % 360) + 360) % 360 = 270 and one RotateLeft; 450
        // gives 90. An angle that is not a multiple of 90 leaves the camera unrotated.
        case 90:
            RotateRight();
            break;
        case 180:
            Rotate180();
            break;
        case 270:
            RotateLeft();
            break;
    }
    // SetCropMode applies the stored crop type and sets the ticked button. RestoreCropBox depends
    // on that ticked button, so it must run afterwards.
    SetCropMode(settings_.CUTPAGETYPE);
    RestoreCropBox();
    // Merge is ticked through SetOutputCheck, which leaves the box unticked when there is no
    // document camera.
    if (settings_.MERGE)
        SetOutputCheck(static_cast<int>(OutputCheck::Merge), true);
    UpdateOrientationWatch();
    // Runs last so the multi-document rule overrides the barcode and output boxes read from the
    // record.
    ApplyMultiDocumentRule();
    emit stateChanged();
    return StartupStatus::Ready;
}

void MainController::RestoreCropBox() {
    // The crop box comes back where it was when the program last closed.
    const DeviceRole role = CurrentRole(state_.deviceMode);
    CLumigrabClass* f = Facade(role);
    // The portrait role uses its own stored box; the document and additional roles share the
    // document box.
    const EdgeRect& box =
        role == DeviceRole::Portrait ? settings_.portraitPosition : settings_.documentPosition;
    // Restores only when the custom button is ticked, the camera has a preview, and the stored box
    // has positive width and height.
    if (state_.cropTicked != static_cast<int>(CropButton::Custom) || !f || !f->Preview() ||
        box.right <= box.left || box.bottom <= box.top) {
        return;
    }
    // Edges become a rectangle. Example: left 100, top 50, right 500, bottom 350 become {100, 50,
    // 400, 300}.
    f->Preview()->SetCropBox({box.left, box.top, box.right - box.left, box.bottom - box.top},
                             false);
}

void MainController::ReadControlsFromRecord() {
    // Fills the window's control state from the record. RefreshRecordFromControls copies back the
    // few fields the window can change on its own.
    state_.language = settings_.Current;
    state_.index = settings_.INDEX;
    state_.namingRule = settings_.TypeofImageName;
    // The prefix can be edited only under naming rule 0.
    state_.prefixEnabled = settings_.TypeofImageName == 0;
    state_.prefix = settings_.PREFIX;
    state_.prefixChoices = SplitChoices(settings_.PRECHOOSE);
    state_.colourMode = settings_.COLOR;
    state_.cropTicked = settings_.CUTPAGETYPE;
    // Boxes are listed as merge, then PDFORTIF 1, then PDFORTIF 2. SetOutputCheck writes PDFORTIF
    // back as 1 for the TIF box, 2 for the PDF box and 0 for neither.
    state_.outputTicked = {settings_.MERGE, settings_.PDFORTIF == 1, settings_.PDFORTIF == 2};
    state_.barcodeTicked = settings_.RECOGNIZE;
}

void MainController::RefreshRecordFromControls() {
    // Copies back the barcode box, index, naming rule and prefix. DeviceKey can flip the barcode
    // box without writing the record, so this runs before the record is read for a capture,
    // changed by some setters, or saved.
    settings_.RECOGNIZE = state_.barcodeTicked;
    settings_.INDEX = state_.index;
    settings_.TypeofImageName = state_.namingRule;
    settings_.PREFIX = state_.prefix;
}

void MainController::ApplyMultiDocumentRule() {
    // Separator sheets name the folders by barcode: recognition stays on, collecting stays off.
    state_.outputEnabled = !settings_.MULTIDOC;
    state_.barcodeEnabled = !settings_.MULTIDOC;
    // The forcing works one way only: clearing MULTIDOC re-enables the boxes but leaves
    // recognition ticked.
    if (settings_.MULTIDOC) {
        state_.barcodeTicked = true;
        settings_.RECOGNIZE = true;
    }
}

std::string MainController::WindowTitle(const std::string& ownTitle) const {
    // With no caption in the branding record, the window keeps its own title; with a caption, the
    // caption replaces that title.
    if (branding_.caption.empty())
        return ownTitle;
    return branding_.caption + " (Ver2.3.11.0)";
}

std::chrono::milliseconds MainController::SplashTime() const {
    // Half a millisecond per pixel of width: larger sensors take longer to settle. Without a
    // stored size the camera runs at its own, which is the one that settles.
    int width = settings_.documentDevice.captureWidth;
    // The stored capture width is used first. Only when it is below 1 is the document camera
    // asked, and with no document camera the time is zero. Example: a width of 2592 gives 1296 ms.
    int height = 0;
    if (width < 1) {
        if (CLumigrabClass* document = Facade(DeviceRole::Document))
            document->GetResolution(width, height);
    }
    return std::chrono::milliseconds(std::max(0, width / 2));
}

// ---------------------------------------------------------------------------------------------
// Cameras

std::shared_ptr<CLumigrabClass> MainController::OpenNamedCamera(const std::string& source,
                                                                DeviceRole role) {
    // OpenCamera builds the source from its text and the role's display. A source that does not
    // open leaves the role empty.
    OpenedCamera opened = OpenCamera(source, impl_->displays[Index(role)], options_.sourceFactory);
    if (!opened.facade)
        return nullptr;
    // The new facade first gets the whole preview area; ShowRole later moves it to its place in
    // the layout.
    opened.facade->SetPreviewRect(impl_->previewArea);
    return std::shared_ptr<CLumigrabClass>(std::move(opened.facade));
}

std::shared_ptr<CLumigrabClass> MainController::OpenCataloguedDocument() {
    // device is a reference into the record. The fallbacks below change the stored still, channel,
    // size and MJPG values, which are saved with the record later.
    DeviceDescriptor& device = settings_.documentDevice;
    // A vendor streaming camera is opened by its descriptor without a USB device count. Every
    // other model needs both ids.
    const bool vendorCamera = device.modelCode == kVendorStreamingModel;
    if (!vendorCamera && (device.vendorId.empty() || device.productId.empty()))
        return nullptr;
    IPreviewDisplay* display = impl_->displays[Index(DeviceRole::Document)];
    // The camera's still-capture notice is queued to this object's thread and runs
    // CaptureNotification, which requests an image capture.
    const StillCaptureNotify notify = [this] {
        QMetaObject::invokeMethod(this, &MainController::CaptureNotification, Qt::QueuedConnection);
    };
    if (device.modelCode == kVendorStreamingModel) {
        auto facade =
            std::make_shared<CLumigrabClass>(true, kSourceKindVendor, options_.sourceFactory);
        SetStartResolution(*facade, {device.captureWidth, device.captureHeight});
        if (facade->ShowVideo(display, device.vendorId, device.productId, device.deviceName,
                              impl_->previewArea, false, 0, notify) != 0) {
            return nullptr;
        }
        return facade;
    }
    auto facade = std::make_shared<CLumigrabClass>(true, kSourceKindUsb, options_.sourceFactory);
    // No device with these ids is present: the role stays empty.
    if (facade->CountDevices(device.vendorId, device.productId) <= 0)
        return nullptr;
    facade->SetCompressedStreamMode(settings_.MJPGMODE ? 1 : 0);
    SetStartResolution(*facade, DocumentStartResolution(settings_, settings_.StillCapture, false));
    // Each attempt shows the same device in the same area; only the still flag differs between
    // attempts.
    auto show = [&](bool still) {
        // The device name tells a second camera with the same ids apart (its USB port).
        return facade->ShowVideo(display, device.vendorId, device.productId, device.deviceName,
                                 impl_->previewArea, still, 0, notify) == 0;
    };
    // First attempt: still mode when still capture or the channel setting is on. If that fails,
    // both are switched off in the record and plain streaming is tried.
    bool started = show(settings_.CHANNELS || settings_.StillCapture);
    if (!started && (settings_.StillCapture || settings_.CHANNELS)) {
        settings_.StillCapture = false;
        settings_.CHANNELS = false;
        started = show(false);
    }
    // Last attempt, only for a camera that can stream MJPG: a fixed 2048 by 1536 compressed
    // stream. The size is stored in the descriptor, and MJPG mode is stored in the record when the
    // attempt works.
    if (!started && device.streamsMjpg) {
        // The largest size a slow USB link still carries when compressed.
        device.captureWidth = 2048;
        device.captureHeight = 1536;
        facade->SetResolution(2048, 1536);
        facade->SetCompressedStreamMode(1);
        started = show(false);
        if (started)
            settings_.MJPGMODE = true;
    }
    if (!started)
        return nullptr;
    // Only properties whose range can be read and whose flags equal kManualFlag are reset; the
    // others keep what the camera has.
    for (long property = 0; property < kImagePropertyCount; ++property) {
        PropertyRange range;
        if (facade->GetImagePropertyRange(property, range) == 0 && range.flags == kManualFlag) {
            long value = range.defaultValue;
            facade->SetImageProperty(property, value);
        }
    }
    return facade;
}

std::shared_ptr<CLumigrabClass> MainController::OpenCataloguedCompanion(DeviceRole role) {
    // Companions are opened by ids only, with an empty device name; the vendor streaming model and
    // missing ids give no companion.
    const DeviceDescriptor& device =
        role == DeviceRole::Portrait ? settings_.portraitDevice : settings_.additionalDevice;
    if (device.modelCode == kVendorStreamingModel || device.vendorId.empty() ||
        device.productId.empty()) {
        return nullptr;
    }
    auto facade = std::make_shared<CLumigrabClass>(true, kSourceKindUsb, options_.sourceFactory);
    if (facade->CountDevices(device.vendorId, device.productId) <= 0)
        return nullptr;
    SetStartResolution(*facade, {device.captureWidth, device.captureHeight});
    if (facade->ShowVideo(impl_->displays[Index(role)], device.vendorId, device.productId, "",
                          impl_->previewArea, false, 0) != 0) {
        return nullptr;
    }
    // Opened, then stopped and hidden: the companion stays ready, and ShowRole runs and shows it
    // when a mode uses its role.
    facade->Stop();
    facade->ShowPreview(false);
    return facade;
}

bool MainController::CreateFacades() {
    auto& facades = impl_->facades;
    // Document role: the command line's source when one is given, otherwise the catalogued camera.
    facades[Index(DeviceRole::Document)] =
        options_.documentCamera.empty()
            ? OpenCataloguedDocument()
            : OpenNamedCamera(options_.documentCamera, DeviceRole::Document);
    // documentPreviewRect starts as the whole area and is narrowed by the first layout that shows
    // the document.
    if (facades[Index(DeviceRole::Document)])
        impl_->documentPreviewRect = impl_->previewArea;
    facades[Index(DeviceRole::Portrait)] =
        options_.portraitCamera.empty()
            ? OpenCataloguedCompanion(DeviceRole::Portrait)
            : OpenNamedCamera(options_.portraitCamera, DeviceRole::Portrait);
    // The additional role has no command-line choice and comes only from the catalogue.
    facades[Index(DeviceRole::Additional)] = OpenCataloguedCompanion(DeviceRole::Additional);
    // Tries the single-role modes 0, 1 and 2 in turn, the same fallbacks Switch uses for document,
    // portrait and additional. Returns whether any of them could be shown; a camera that opened
    // but cannot run does not count.
    return ShowRole(0) || ShowRole(1) || ShowRole(2);
}

bool MainController::ShowRole(int mode) {
    // -1 and other out-of-range modes are refused without touching any camera.
    if (mode < 0 || mode >= kDeviceModeCount)
        return false;
    auto facade = [this](DeviceRole role) { return Facade(role); };
    for (const DeviceRole role :
         {DeviceRole::Document, DeviceRole::Portrait, DeviceRole::Additional}) {
        // Every role the mode uses must have a facade; otherwise the mode is refused before
        // anything is stopped.
        if (ModeUsesRole(mode, role) && !facade(role))
            return false;
    }
    const DeviceDescriptor& secondDevice =
        mode == 4 ? settings_.additionalDevice : settings_.portraitDevice;
    const bool pictureInPicture = (mode == 3 || mode == 4) && settings_.TwoIMAGEIN1;
    const PreviewLayout layout =
        LayoutForMode(mode, impl_->previewArea, pictureInPicture,
                      {secondDevice.captureWidth, secondDevice.captureHeight});

    // Roles the mode does not show stop first, so the used ones get the bandwidth.
    for (const DeviceRole role :
         {DeviceRole::Document, DeviceRole::Portrait, DeviceRole::Additional}) {
        const bool shownAlone = layout.Of(role).shown;
        if (CLumigrabClass* f = facade(role); f && !shownAlone) {
            f->Stop();
            f->ShowPreview(false);
        }
    }
    // Each shown role is placed, shown and run. Because Run is called before && ok, every role is
    // still tried after a failure, and ok collects the results.
    bool ok = true;
    for (const DeviceRole role :
         {DeviceRole::Document, DeviceRole::Portrait, DeviceRole::Additional}) {
        const RolePlacement& place = layout.Of(role);
        CLumigrabClass* f = facade(role);
        if (!place.shown || !f)
            continue;
        f->SetPreviewRect(place.rect);
        f->MovePreview();
        f->ShowPreview(true);
        ok = f->Run() && ok;
    }
    if (CLumigrabClass* document = facade(DeviceRole::Document)) {
        // In picture in picture, the document facade is asked to start the inset for the second
        // device's ids. Otherwise any inset is stopped, but only when the document is shown.
        if (pictureInPicture) {
            ok = ok &&
                 document->StartPictureInPicture(layout.pictureInPictureRect, secondDevice.vendorId,
                                                 secondDevice.productId) == 0;
        } else if (layout.Of(DeviceRole::Document).shown) {
            document->StopPictureInPicture();
        }
        if (layout.Of(DeviceRole::Document).shown)
            impl_->documentPreviewRect = layout.Of(DeviceRole::Document).rect;
    }
    // On failure, the stored mode, layout and state are not changed.
    if (!ok) {
        // Two cameras that do not fit the USB bus together: the second one said so after its
        // lighter fallbacks failed as well.
        const bool bandwidth =
            std::any_of(impl_->facades.begin(), impl_->facades.end(), [](const auto& f) {
                // Only USB sources can report an exhausted bus, so other sources never lead to
                // this message.
                const auto* usb = f ? dynamic_cast<const CUSBCamra*>(f->MainSource()) : nullptr;
                return usb != nullptr && usb->BandwidthExhausted();
            });
        if (bandwidth) {
            ui_.ShowMessage(MainWindowMessage(MainWindowText::TwoDevicesFailed, settings_.Current),
                            "", MessageIcon::Error);
        }
        return false;
    }
    // On success, the mode goes into both the record (saved later with it) and the window state.
    settings_.deviceMode = mode;
    state_.deviceMode = mode;
    layout_ = layout;
    emit layoutChanged();
    emit stateChanged();
    return true;
}

void MainController::Switch() {
    // Tries every later mode in order and keeps the first one that shows. Example: from mode 3 it
    // tries 4, 5, 6 and onward up to kDeviceModeCount - 1. When none works, it falls back to a
    // single role, document first.
    const int current = state_.deviceMode;
    bool shown = false;
    for (int mode = current + 1; mode < kDeviceModeCount && !shown; ++mode)
        shown = ShowRole(mode);
    if (!shown) {
        // Back to one role.
        if (Facade(DeviceRole::Document))
            ShowRole(0);
        else if (Facade(DeviceRole::Portrait))
            ShowRole(1);
        else if (Facade(DeviceRole::Additional))
            ShowRole(2);
    }
    // The crop buttons depend on the mode now shown, so they are recomputed even when the mode did
    // not change.
    RefreshCropButtons();
    emit stateChanged();
}

void MainController::RefreshCropButtons() {
    const int mode = state_.deviceMode;
    // Starts with everything enabled and nothing ticked, then narrows by mode.
    state_.cropEnabled = {true, true, true};
    state_.cropTicked = -1;
    // Modes 1 and 2 show one companion camera. Its tick shows whether that camera has a crop box,
    // and the record is not touched.
    if (mode == 1 || mode == 2) {
        // Automatic cropping is for the document only.
        state_.cropEnabled[static_cast<int>(CropButton::Automatic)] = false;
        cv::Rect box;
        CLumigrabClass* f = Facade(CurrentRole(mode));
        state_.cropTicked = f && f->GetCropRect(box) ? static_cast<int>(CropButton::Custom)
                                                     : static_cast<int>(CropButton::None);
        return;
    }
    // Mode 5 allows no cropping at all, and the ticked button stays -1.
    if (mode == 5) {
        state_.cropEnabled = {false, false, false};
        return;
    }
    // Other modes read the document camera and also write the result to the record. Automatic
    // detection wins over a crop box, and with no document camera the type is None.
    CLumigrabClass* document = Facade(DeviceRole::Document);
    cv::Rect box;
    if (document && document->IsAutoDetectOn())
        settings_.CUTPAGETYPE = static_cast<int>(CropButton::Automatic);
    else if (document && document->GetCropRect(box))
        settings_.CUTPAGETYPE = static_cast<int>(CropButton::Custom);
    else
        settings_.CUTPAGETYPE = static_cast<int>(CropButton::None);
    state_.cropTicked = settings_.CUTPAGETYPE;
}

// ---------------------------------------------------------------------------------------------
// Camera controls

void MainController::Rotate(int delta) {
    // Acts on the role the current mode centres on; with no camera in that role, the button does
    // nothing.
    const DeviceRole role = CurrentRole(state_.deviceMode);
    CLumigrabClass* f = Facade(role);
    if (!f)
        return;
    int& rotation = impl_->rotations[Index(role)];
    // Deltas are added modulo 360, so left is +270. Example: at 90, RotateLeft gives (90 + 270) %
    // 360 = 0.
    rotation = (rotation + delta) % 360;
    f->SetRotation(rotation);
}

void MainController::RotateLeft() {
    Rotate(270);
}
void MainController::Rotate180() {
    Rotate(180);
}
void MainController::RotateRight() {
    Rotate(90);
}

void MainController::ExposureFromCamera(bool atStartUp) {
    ExposureControls& exposure = state_.exposure;
    // Only the document camera's exposure is shown. With no document camera, the box and slider
    // are disabled and nothing else changes.
    CLumigrabClass* document = Facade(DeviceRole::Document);
    exposure.autoBoxEnabled = document != nullptr;
    if (!document) {
        exposure.sliderEnabled = false;
        return;
    }
    PropertyRange range;
    // The slider limits follow the camera only when its range can be read; otherwise the previous
    // limits stay.
    if (document->GetCameraPropertyRange(kExposureProperty, range) == 0) {
        exposure.minimum = static_cast<int>(range.minimum);
        exposure.maximum = static_cast<int>(range.maximum);
    }
    if (atStartUp) {
        // At start-up the record is pushed to the camera. Automatic exposure is sent as one above
        // the range maximum; manual exposure is sent as the stored value.
        if (settings_.AutoExposure)
            document->SetCameraProperty(kExposureProperty, range.maximum + 1);
        else
            document->SetCameraProperty(kExposureProperty, settings_.Exposure);
        exposure.automatic = settings_.AutoExposure;
        exposure.value = settings_.Exposure;
    } else {
        // Otherwise the camera is the source. Exposure is automatic when its flags equal
        // kAutomaticFlag, and the record takes whatever the camera reports.
        long value = 0;
        long flags = 0;
        document->GetCameraProperty(kExposureProperty, value, flags);
        exposure.automatic = flags == kAutomaticFlag;
        exposure.value = static_cast<int>(value);
        settings_.AutoExposure = exposure.automatic;
        settings_.Exposure = exposure.value;
    }
    // The slider can be used only in manual mode.
    exposure.sliderEnabled = !exposure.automatic;
}

std::vector<CLumigrabClass*> MainController::PropertyDialogCameras() const {
    const int mode = state_.deviceMode;
    // The properties dialog gets the portrait and additional cameras in modes 1 and 5, only the
    // additional camera in mode 2, and the document camera in every other mode. Roles with no
    // camera are left out, so the list can be empty.
    std::vector<DeviceRole> roles{DeviceRole::Document};
    if (mode == 1 || mode == 5)
        roles = {DeviceRole::Portrait, DeviceRole::Additional};
    else if (mode == 2)
        roles = {DeviceRole::Additional};
    std::vector<CLumigrabClass*> cameras;
    for (const DeviceRole role : roles) {
        if (CLumigrabClass* f = Facade(role))
            cameras.push_back(f);
    }
    return cameras;
}

void MainController::CameraPropertiesClosed() {
    const int mode = state_.deviceMode;
    // Exposure is read again only when the dialog showed the document camera, which is not the
    // case in modes 1, 2 and 5.
    if (mode == 1 || mode == 2 || mode == 5)
        return;
    ExposureFromCamera(false);
    emit stateChanged();
}

void MainController::StreamFormatChosen(CLumigrabClass& camera) {
    // Only USB sources report a stream format. Other sources, and a size below 1 on either side,
    // change nothing.
    auto* usb = dynamic_cast<CUSBCamra*>(camera.MainSource());
    if (!usb)
        return;
    const FrameFormat format = usb->StreamFormat();
    if (format.width < 1 || format.height < 1)
        return;
    for (const DeviceRole role :
         {DeviceRole::Document, DeviceRole::Portrait, DeviceRole::Additional}) {
        // Finds the role this camera serves and stores the chosen size in that role's descriptor;
        // MJPG mode is stored only for the document camera. The record is saved at once. A camera
        // that is not one of the facades here is ignored.
        if (Facade(role) != &camera)
            continue;
        DeviceDescriptor& device = role == DeviceRole::Document   ? settings_.documentDevice
                                   : role == DeviceRole::Portrait ? settings_.portraitDevice
                                                                  : settings_.additionalDevice;
        device.captureWidth = format.width;
        device.captureHeight = format.height;
        if (role == DeviceRole::Document)
            settings_.MJPGMODE = format.fourcc == V4L2_PIX_FMT_MJPEG;
        settings_.Save();
        return;
    }
}

void MainController::SetAutoExposure(bool on) {
    // With no document camera, the box is forced unticked and no camera is touched.
    CLumigrabClass* document = Facade(DeviceRole::Document);
    ExposureControls& exposure = state_.exposure;
    if (!document) {
        exposure.automatic = false;
        emit stateChanged();
        return;
    }
    exposure.automatic = on;
    settings_.AutoExposure = on;
    if (on) {
        exposure.sliderEnabled = false;
        document->SetCameraProperty(kExposureProperty, kAutomaticExposureValue);
    } else {
        // The value starts as the slider's value and is overwritten by the camera's reading. The
        // result is stored in the state and the record, then sent back to the camera.
        long value = exposure.value;
        long flags = 0;
        document->GetCameraProperty(kExposureProperty, value, flags);
        exposure.value = static_cast<int>(value);
        settings_.Exposure = exposure.value;
        document->SetCameraProperty(kExposureProperty, value);
        exposure.sliderEnabled = true;
    }
    emit stateChanged();
}

void MainController::ExposureSliderMoved(int position) {
    CLumigrabClass* document = Facade(DeviceRole::Document);
    if (!document)
        return;
    ExposureControls& exposure = state_.exposure;
    // One unit per notification: a long drag walks the camera through every value.
    if (position != exposure.value) {
        // Example: with value 10 and position 14, 11 is sent; the slider's next notifications walk
        // on to 12, 13 and 14. The record takes the value even when nothing moved.
        exposure.value += position > exposure.value ? 1 : -1;
        document->SetCameraProperty(kExposureProperty, exposure.value);
    }
    settings_.Exposure = exposure.value;
    emit stateChanged();
}

void MainController::SettleFocus(CLumigrabClass& document) {
    // Only document model codes 5 and 6 are handled here. Focus is set to its default at once,
    // then 500 ms later to ten above its range maximum. Model 5 also gets RefocusLater to hold the
    // position it reaches.
    const int model = settings_.documentDevice.modelCode;
    if (model != 5 && model != 6)
        return;
    PropertyRange range;
    if (document.GetCameraPropertyRange(kFocusProperty, range) != 0)
        return;
    document.SetCameraProperty(kFocusProperty, range.defaultValue);
    QTimer::singleShot(500, this, [this, range] {
        // The facade is looked up again when the timer fires because the camera may have been
        // unplugged in the meantime. The timer is tied to this object and ends with it.
        if (CLumigrabClass* f = Facade(DeviceRole::Document)) {
            f->SetCameraProperty(kFocusProperty, range.maximum + 10);
            if (settings_.documentDevice.modelCode == 5)
                RefocusLater();
        }
    });
}

void MainController::TriggerFocus() {
    CLumigrabClass* document = Facade(DeviceRole::Document);
    // Manual refocus works only for model code 5. It uses the same push past the range maximum as
    // start-up, followed by RefocusLater.
    if (!document || settings_.documentDevice.modelCode != 5)
        return;
    PropertyRange range;
    if (document->GetCameraPropertyRange(kFocusProperty, range) != 0)
        return;
    document->SetCameraProperty(kFocusProperty, range.maximum + 10);
    RefocusLater();
}

void MainController::RefocusLater() {
    // The lens runs to its end, then stays where it came to rest. Waiting on a timer keeps
    // the window alive meanwhile.
    QTimer::singleShot(std::max(0, settings_.documentDevice.captureWidth / 2), this, [this] {
        if (CLumigrabClass* f = Facade(DeviceRole::Document)) {
            long value = 0;
            long flags = 0;
            // Writing back the position that was read fixes the focus where the lens stopped. If
            // the read fails, nothing is written.
            if (f->GetCameraProperty(kFocusProperty, value, flags) == 0)
                f->SetCameraProperty(kFocusProperty, value);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Buttons of the control panel

void MainController::SetCropMode(int mode) {
    const int deviceMode = state_.deviceMode;
    const DeviceRole role = CurrentRole(deviceMode);
    CLumigrabClass* current = Facade(role);
    // Each case writes the crop type to the record and configures the current role's camera. For
    // None and Automatic, the record changes even when that role has no camera.
    switch (mode) {
        case static_cast<int>(CropButton::None):
            settings_.CUTPAGETYPE = mode;
            if (current) {
                current->SetCustomCrop(false);
                current->SetAutoDetect(0, false, kCompanionOutlineThreshold);
            }
            break;
        case static_cast<int>(CropButton::Automatic):
            settings_.CUTPAGETYPE = mode;
            if (current) {
                current->SetCustomCrop(false);
                // Automatic cropping on the document uses the multi-page flag ISMUTICUTPAGE and
                // the lower document threshold. Other roles detect a single outline with the
                // companion threshold.
                if (role == DeviceRole::Document)
                    current->SetAutoDetect(settings_.ISMUTICUTPAGE ? 1 : 0, true,
                                           kDocumentOutlineThreshold);
                else
                    current->SetAutoDetect(0, true, kCompanionOutlineThreshold);
            }
            break;
        case static_cast<int>(CropButton::Custom):
            // Custom cropping needs a document camera even when another role is current. Without
            // one, the record keeps its type and the ticked button is reset to it.
            if (!Facade(DeviceRole::Document))
                break;
            settings_.CUTPAGETYPE = mode;
            if (current) {
                current->SetAutoDetect(0, false, kCompanionOutlineThreshold);
                current->SetCustomCrop(true);
            }
            break;
        default:
            // An unknown mode changes nothing and emits nothing.
            return;
    }
    state_.cropTicked = settings_.CUTPAGETYPE;
    emit stateChanged();
}

void MainController::SetColourMode(int mode) {
    // Colour modes 0 to 3 are accepted; others are ignored. The window's pending values are copied
    // to the record first.
    if (mode < 0 || mode > 3)
        return;
    RefreshRecordFromControls();
    settings_.COLOR = mode;
    state_.colourMode = mode;
    emit stateChanged();
}

void MainController::SetNamingRule(int rule) {
    // Rules 0 to 2 are accepted. Only rule 0 uses the prefix, so the prefix field is enabled only
    // under that rule.
    if (rule < 0 || rule > 2)
        return;
    state_.namingRule = rule;
    settings_.TypeofImageName = rule;
    state_.prefixEnabled = rule == 0;
    emit stateChanged();
}

void MainController::SetIndex(int index) {
    // Negative indices are ignored; 0 is allowed.
    if (index < 0)
        return;
    state_.index = index;
    settings_.INDEX = index;
    emit stateChanged();
}

void MainController::SetPrefix(const std::string& prefix) {
    state_.prefix = prefix;
    settings_.PREFIX = prefix;
    emit stateChanged();
}

void MainController::SetPrefixList(const std::string& list) {
    // The list is split into choices as in ReadControlsFromRecord. It is saved at once, together
    // with the window's pending values, by way of a copy of the record.
    settings_.PRECHOOSE = list;
    state_.prefixChoices = SplitChoices(list);
    RefreshRecordFromControls();
    SystemSettings copy = settings_;
    copy.Save();
    emit stateChanged();
}

void MainController::SetOutputCheck(int check, bool ticked) {
    if (check < 0 || check > 2)
        return;
    // The collections need the document camera; without it the box unticks itself.
    if (!Facade(DeviceRole::Document) || !state_.outputEnabled)
        ticked = false;
    auto& boxes = state_.outputTicked;
    const int merge = static_cast<int>(OutputCheck::Merge);
    const int tif = static_cast<int>(OutputCheck::MultiPageTif);
    const int pdf = static_cast<int>(OutputCheck::OnePdf);
    const bool pagesOpen = collectorOpen_[static_cast<int>(CollectorWindow::Pages)];
    const bool mergeOpen = collectorOpen_[static_cast<int>(CollectorWindow::Merge)];
    if (ticked) {
        // Another way of collecting with its window open keeps its box: the click is refused.
        std::optional<MainWindowText> refusal;
        // Example: merge is ticked with its window open and the user ticks TIF. The third test
        // matches, so Combining is shown, and stateChanged resets the clicked box without changing
        // the record.
        if (check != pdf && boxes[pdf] && pagesOpen)
            refusal = MainWindowText::MakingPdf;
        else if (check != tif && boxes[tif] && pagesOpen)
            refusal = MainWindowText::MakingTif;
        else if (check != merge && boxes[merge] && mergeOpen)
            refusal = MainWindowText::Combining;
        if (refusal) {
            ui_.ShowMessage(MainWindowMessage(*refusal, settings_.Current), "",
                            MessageIcon::Information);
            emit stateChanged();
            return;
        }
    }
    boxes[check] = ticked;
    if (ticked) {
        // One way of collecting at a time.
        for (int other : {merge, tif, pdf}) {
            if (other != check)
                boxes[other] = false;
        }
    }
    // The record follows the boxes: MERGE for merge, and PDFORTIF 1 for TIF, 2 for PDF, 0 for
    // neither.
    settings_.MERGE = boxes[merge];
    settings_.PDFORTIF = boxes[tif] ? 1 : boxes[pdf] ? 2 : 0;
    emit stateChanged();
    // Unticking a way of collecting whose window is open asks that window to finish: merge for the
    // merge window, TIF or PDF for the pages window. This is emitted after stateChanged.
    if (!ticked && check == merge && mergeOpen)
        emit collectorToEnd(CollectorWindow::Merge);
    else if (!ticked && check != merge && pagesOpen)
        emit collectorToEnd(CollectorWindow::Pages);
}

void MainController::SetCollectorOpen(CollectorWindow window, bool open) {
    // Kept for SetOutputCheck, which refuses a different way of collecting while an open window's
    // box is ticked.
    collectorOpen_[static_cast<int>(window)] = open;
}

void MainController::SetBarcodeRecognition(bool on) {
    // While the box is disabled (multi-document mode), recognition stays on whatever is asked.
    if (!state_.barcodeEnabled)
        on = true;
    RefreshRecordFromControls();
    state_.barcodeTicked = on;
    settings_.RECOGNIZE = on;
    emit stateChanged();
}

void MainController::DeviceKey() {
    // KEYFUNC 0 makes the device key copy. KEYFUNC 1 toggles barcode recognition when that box is
    // enabled. Any other value does nothing.
    if (settings_.KEYFUNC == 0) {
        Copy();
        return;
    }
    // The record follows the box at the next refresh, as for a click without its command.
    if (settings_.KEYFUNC == 1 && state_.barcodeEnabled) {
        state_.barcodeTicked = !state_.barcodeTicked;
        emit stateChanged();
    }
}

void MainController::OpenStorageFolder() {
    ui_.OpenPath(settings_.effectiveFolder);
}

void MainController::OpenThumbnail(int position) {
    // Positions outside the strip and empty slots are ignored.
    if (position < 0 || position >= kThumbnailSlots)
        return;
    const ThumbnailSlot& slot = thumbnails_.At(position);
    if (slot.Filled())
        ui_.OpenPath(slot.file);
}

void MainController::DeleteThumbnail(int position) {
    if (position < 0 || position >= kThumbnailSlots || !thumbnails_.At(position).Filled())
        return;
    // A failed removal is not reported, and the slot is cleared either way.
    std::error_code error;
    std::filesystem::remove(thumbnails_.At(position).file, error);
    thumbnails_.Clear(position);
    emit thumbnailsChanged();
}

// ---------------------------------------------------------------------------------------------
// Capture

void MainController::Capture() {
    // Every capture button goes through RequestCapture with its own kind.
    RequestCapture(CaptureKind::Images);
}

void MainController::CaptureNotification() {
    // Reached through the document camera's queued still-capture notice; it counts as an image
    // capture.
    Capture();
}

void MainController::CaptureAsPdf() {
    RequestCapture(CaptureKind::Pdf);
}

void MainController::Copy() {
    RequestCapture(CaptureKind::Copy);
}

void MainController::RequestCapture(CaptureKind kind) {
    // Ignored before Start succeeds and after Shutdown. While a capture runs, requests queue in
    // arrival order, and FinishCapture starts them one at a time.
    if (impl_->shutDown || !impl_->started)
        return;
    if (state_.capturing) {
        impl_->pendingCaptures.push_back(kind);
        return;
    }
    StartCapture(kind);
}

void MainController::StartCapture(CaptureKind kind) {
    // The shared pointers are copied so the worker holds its own references. With no camera at
    // all, the request is dropped and no signal is emitted.
    auto facades = impl_->facades;
    if (!facades[0] && !facades[1] && !facades[2])
        return;
    // The record takes the window's pending values before it is copied for the worker.
    RefreshRecordFromControls();
    state_.capturing = true;
    emit captureStarted();
    emit stateChanged();

    // The worker works on a copy of the record and on its own references to the facades: a
    // camera unplugged meanwhile stays alive until the capture has let go of it.
    auto working = std::make_shared<SystemSettings>(settings_);
    auto report = std::make_shared<CaptureReport>();
    // Runs on the controller's thread, reached through WorkerFollowUp's queued call.
    auto addThumbnail = [this](std::filesystem::path file, cv::Mat picture) {
        thumbnails_.Add(file, picture);
        emit thumbnailsChanged();
    };
    // What the worker is given besides the cameras, the UI port and the follow-up.
    CaptureCommandInputs given;
    given.kind = kind;
    given.grab.firstFrameWait = options_.firstFrameWait;
    given.clock = options_.clock;
    if (options_.print) {
        // The printer works on this thread: the worker waits for each job.
        given.print = [this](const SystemSettings& settings, const std::filesystem::path& file) {
            // BlockingQueuedConnection holds the worker thread until print has run here, so
            // printed, settings and file can be captured by reference. WaitForCapture keeps the
            // event loop turning for this.
            bool printed = false;
            QMetaObject::invokeMethod(
                this, [&] { printed = options_.print(settings, file); },
                Qt::BlockingQueuedConnection);
            return printed;
        };
    }
    impl_->worker = std::thread([this, facades, working, report, addThumbnail, given]() mutable {
        // Capture-source wrappers are made on the worker, one for each role with a camera; a role
        // without one gets a null device.
        std::array<std::unique_ptr<FacadeCaptureSource>, kRoleCount> sources;
        for (int role = 0; role < kRoleCount; ++role) {
            if (facades[role])
                sources[role] = std::make_unique<FacadeCaptureSource>(*facades[role]);
        }
        WorkerFollowUp followUp(*this, addThumbnail);
        CaptureCommandInputs inputs = given;
        inputs.devices = {sources[0].get(), sources[1].get(), sources[2].get()};
        // The port, the follow-up and the barcode stage are shared with this object, and the
        // barcode stage keeps its state from one capture to the next.
        inputs.ui = impl_->workerPort.get();
        inputs.followUp = &followUp;
        inputs.barcodeStage = impl_->barcodeStage.get();
        *report = RunCapture(*working, inputs);
        // The wrappers are destroyed before the finish is queued, so nothing on the worker refers
        // to the cameras after this point.
        sources = {};
        // The worker keeps no reference: the facades are let go of on this object's thread,
        // even when a camera was unplugged meanwhile and this was the last reference.
        QMetaObject::invokeMethod(
            this,
            [this, facades = std::move(facades), working, report] {
                FinishCapture(*working, *report);
            },
            Qt::QueuedConnection);
    });
}

void MainController::FinishCapture(const SystemSettings& working, const CaptureReport& report) {
    // The worker's last step was queuing this call, so the join only waits for that thread to
    // return.
    if (impl_->worker.joinable())
        impl_->worker.join();
    if (report.outcome == CaptureOutcome::Saved) {
        // The worker claimed the index from Sys.ini; the record takes the advanced value.
        settings_.INDEX = std::max(settings_.INDEX, working.INDEX);
    }
    // The free-name and custom-crop values come from the worker's copy whatever the outcome.
    settings_.freeName = working.freeName;
    settings_.customCropRect = working.customCropRect;
    state_.index = settings_.INDEX;
    state_.capturing = false;
    // Each failure message goes on its own line within a single error message.
    if (!report.failures.empty()) {
        std::ostringstream list;
        for (const SaveFailure& failure : report.failures)
            list << failure.message << '\n';
        ui_.ShowMessage(
            MainWindowMessage(MainWindowText::CaptureNotSaved, settings_.Current, list.str()), "",
            MessageIcon::Error);
    }
    // true only for a saved capture that produced at least one file.
    emit captureFinished(report.outcome == CaptureOutcome::Saved && !report.saved.empty());
    emit stateChanged();
    // The next queued request starts here unless Shutdown has begun.
    if (!impl_->pendingCaptures.empty() && !impl_->shutDown) {
        const CaptureKind next = impl_->pendingCaptures.front();
        impl_->pendingCaptures.pop_front();
        StartCapture(next);
    }
}

void MainController::WaitForCapture() {
    // Only the running capture is waited for; queued ones are dropped. capturing drops only when
    // FinishCapture runs from the event loop, so processing events is also what ends the wait.
    impl_->pendingCaptures.clear();
    // The worker may be waiting for an answer from this thread: keep serving it.
    while (state_.capturing)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// ---------------------------------------------------------------------------------------------
// Orientation watch and hot-plug

void MainController::UpdateOrientationWatch() {
    CLumigrabClass* document = Facade(DeviceRole::Document);
    // A watch runs only with DOCCHECK set, a document camera present and a watch factory in the
    // options; otherwise any running watch is dropped. A running watch is kept rather than
    // rebuilt.
    const bool wanted = settings_.DOCCHECK && document && options_.orientationWatch;
    if (!wanted) {
        impl_->orientation.reset();
        return;
    }
    if (impl_->orientation)
        return;
    OrientationReports reports;
    // Both reports are queued to this object. An ended watch is dropped on this thread, and the
    // next UpdateOrientationWatch can start a new one.
    reports.detected = [this](int angle) {
        QMetaObject::invokeMethod(
            this, [this, angle] { OnOrientationDetected(angle); }, Qt::QueuedConnection);
    };
    reports.ended = [this] {
        QMetaObject::invokeMethod(
            this, [this] { impl_->orientation.reset(); }, Qt::QueuedConnection);
    };
    impl_->orientation = options_.orientationWatch(*document, std::move(reports));
}

void MainController::OnOrientationDetected(int angle) {
    // The detected angle is subtracted. Example: a stored rotation of 0 and a detected 90 give ((0
    // - 90) % 360 + 360) % 360 = 270.
    CLumigrabClass* document = Facade(DeviceRole::Document);
    if (!document)
        return;
    int& rotation = impl_->rotations[Index(DeviceRole::Document)];
    rotation = ((rotation - angle) % 360 + 360) % 360;
    document->SetRotation(rotation);
}

void MainController::OnDeviceChange() {
    const DeviceDescriptor& device = settings_.documentDevice;
    // Only catalogued USB cameras come and go; cameras named on the command line stay.
    if (!impl_->started || impl_->shutDown || !options_.documentCamera.empty() ||
        device.vendorId.empty()) {
        return;
    }
    // A temporary facade, made with false as its first argument unlike the shown ones, is used
    // only to count devices with the stored ids.
    CLumigrabClass counter(false, kSourceKindUsb, options_.sourceFactory);
    const int count = counter.CountDevices(device.vendorId, device.productId);
    auto& facades = impl_->facades;
    // When the camera is gone, the document and portrait facades are stopped and released, their
    // rotations reset, the orientation watch dropped, and no mode is shown (-1). The additional
    // camera is kept.
    if (count <= 0 && facades[Index(DeviceRole::Document)]) {
        for (const DeviceRole role : {DeviceRole::Document, DeviceRole::Portrait}) {
            if (auto& f = facades[Index(role)]) {
                f->Stop();
                f->ShowPreview(false);
                f.reset();
            }
            impl_->rotations[Index(role)] = 0;
        }
        impl_->orientation.reset();
        layout_ = {};
        state_.deviceMode = -1;
        state_.exposure.autoBoxEnabled = false;
        state_.exposure.sliderEnabled = false;
        emit layoutChanged();
        emit stateChanged();
        ui_.ShowMessage(MainWindowMessage(MainWindowText::CameraUnplugged, settings_.Current), "",
                        MessageIcon::Error);
        return;
    }
    // When it comes back, the document camera is opened like a catalogued one, but with a single
    // attempt and no device name. If that attempt fails nothing changes, and the next device
    // change tries again.
    if (count > 0 && !facades[Index(DeviceRole::Document)]) {
        auto facade =
            std::make_shared<CLumigrabClass>(true, kSourceKindUsb, options_.sourceFactory);
        facade->SetCompressedStreamMode(settings_.MJPGMODE ? 1 : 0);
        SetStartResolution(*facade,
                           DocumentStartResolution(settings_, settings_.StillCapture, true));
        const StillCaptureNotify notify = [this] {
            QMetaObject::invokeMethod(this, &MainController::CaptureNotification,
                                      Qt::QueuedConnection);
        };
        if (facade->ShowVideo(impl_->displays[Index(DeviceRole::Document)], device.vendorId,
                              device.productId, "", impl_->previewArea,
                              settings_.CHANNELS || settings_.StillCapture, 0, notify) != 0) {
            return;
        }
        facades[Index(DeviceRole::Document)] = facade;
        // The portrait camera is reopened as well; the additional one was never released.
        facades[Index(DeviceRole::Portrait)] = OpenCataloguedCompanion(DeviceRole::Portrait);
        // The document is shown alone as mode 0. A failure is reported as a busy camera, and the
        // facade stays.
        if (!ShowRole(0)) {
            ui_.ShowMessage(MainWindowMessage(MainWindowText::CameraBusy, settings_.Current), "",
                            MessageIcon::Error);
        }
        // The exposure controls follow the camera, and cropping restarts at None.
        ExposureFromCamera(false);
        state_.exposure.autoBoxEnabled = true;
        SetCropMode(static_cast<int>(CropButton::None));
        UpdateOrientationWatch();
        emit stateChanged();
    }
}

// ---------------------------------------------------------------------------------------------
// Settings confirmed in the settings dialog

void MainController::ConfirmSettings(SystemSettings confirmed) {
    // The resolution from the last CalibrateDocument replaces whatever REFDPI the dialog sent.
    confirmed.REFDPI = static_cast<float>(calibratedResolution_);
    ApplySettings(confirmed);
}

void MainController::AddThumbnail(const std::filesystem::path& file) {
    thumbnails_.Add(file, ReducedThumbnail(file));
    emit thumbnailsChanged();
}

bool MainController::CalibrateDocument() {
    CLumigrabClass* document = Facade(DeviceRole::Document);
    // Calibration also runs with no document camera, in which case it gets a null source.
    std::optional<FacadeCaptureSource> source;
    if (document)
        source.emplace(*document);
    const auto resolution = CalibrateDocumentCamera(source ? &*source : nullptr, settings_, ui_,
                                                    WindowTitle("Lumigrab"));
    // Only a successful calibration is kept; ConfirmSettings writes it into the record.
    if (resolution)
        calibratedResolution_ = *resolution;
    return resolution.has_value();
}

void MainController::ApplySettings(const SystemSettings& confirmed) {
    // A capture still running reads the cameras that are about to be set up again.
    WaitForCapture();
    // previous is kept so each changed field can be found.
    const SystemSettings previous = settings_;
    settings_ = confirmed;
    const int mode = state_.deviceMode;
    CLumigrabClass* document = Facade(DeviceRole::Document);
    // Modes that show the document camera; only in these is the camera restarted for new stream
    // settings.
    const bool documentMode = mode == 0 || mode == 3 || mode == 4 || mode == 6;
    bool restartDocument = false;
    if (documentMode && document) {
        AdjustCapabilities(settings_, options_.catalogue);
        const DeviceDescriptor& now = settings_.documentDevice;
        const DeviceDescriptor& before = previous.documentDevice;
        // A restart is needed only when MJPG mode, capture width, capture height or still capture
        // changed.
        if (settings_.MJPGMODE != previous.MJPGMODE || now.captureWidth != before.captureWidth ||
            now.captureHeight != before.captureHeight ||
            settings_.StillCapture != previous.StillCapture) {
            document->Stop();
            document->SetCompressedStreamMode(settings_.MJPGMODE ? 1 : 0);
            // The start size is chosen for still mode only when still capture is on and the
            // descriptor has a still pin.
            const bool still = settings_.StillCapture && now.hasStillPin;
            const cv::Size size = DocumentStartResolution(settings_, still, false);
            document->SetResolution(size.width, size.height);
            // ShowVideo is asked for still mode when channels are on or the descriptor has a still
            // pin, and it reuses the document's last layout rectangle.
            const HRESULT status =
                document->ShowVideo(impl_->displays[Index(DeviceRole::Document)], now.vendorId,
                                    now.productId, now.deviceName, impl_->documentPreviewRect,
                                    settings_.CHANNELS || now.hasStillPin, 0);
            restartDocument = status != 1;  // 1: the device is gone; hot-plug takes over
        }
    }
    if (restartDocument) {
        // If the camera does not run, the new record stays in memory, but the steps below,
        // including the save, are skipped.
        if (!document->Run()) {
            ui_.ShowMessage(
                MainWindowMessage(MainWindowText::DocumentSizeFailed, settings_.Current), "",
                MessageIcon::Error);
            return;
        }
        // The running camera gets its rotation back.
        document->SetRotation(impl_->rotations[Index(DeviceRole::Document)]);
    }
    const SystemSettings& s = settings_;
    // Margins are sent again only when one of them changed.
    if (document && (s.CutLeft != previous.CutLeft || s.CutTop != previous.CutTop ||
                     s.CutRight != previous.CutRight || s.CutBottom != previous.CutBottom)) {
        document->SetDisplayMargins(s.CutLeft, s.CutTop, s.CutRight, s.CutBottom);
    }
    // A companion is restarted only while it is shown: the portrait camera in modes 1 and 5, the
    // additional one in mode 2. Its crop and detection are switched off first.
    const bool portraitMode = mode == 1 || mode == 5;
    for (const DeviceRole role : {DeviceRole::Portrait, DeviceRole::Additional}) {
        const bool shown = role == DeviceRole::Portrait ? portraitMode : mode == 2;
        const DeviceDescriptor& now =
            role == DeviceRole::Portrait ? s.portraitDevice : s.additionalDevice;
        const DeviceDescriptor& before =
            role == DeviceRole::Portrait ? previous.portraitDevice : previous.additionalDevice;
        CLumigrabClass* f = Facade(role);
        // Both sides must change: a new width alone does not restart the camera.
        if (!shown || !f || now.captureWidth == before.captureWidth ||
            now.captureHeight == before.captureHeight) {
            continue;
        }
        f->SetCustomCrop(false);
        f->SetAutoDetect(0, false, kCompanionOutlineThreshold);
        f->Stop();
        f->SetResolution(now.captureWidth, now.captureHeight);
        if (!f->Run()) {
            ui_.ShowMessage(
                MainWindowMessage(MainWindowText::CompanionSizeFailed, settings_.Current), "",
                MessageIcon::Error);
            return;
        }
        f->SetRotation(impl_->rotations[Index(role)]);
    }
    state_.language = settings_.Current;
    UpdateOrientationWatch();
    // Automatic cropping is applied again so a changed multi-page setting takes effect.
    if (settings_.CUTPAGETYPE == static_cast<int>(CropButton::Automatic) && document)
        document->SetAutoDetect(settings_.ISMUTICUTPAGE ? 1 : 0, true, kDocumentOutlineThreshold);
    // Saved before ApplyMultiDocumentRule, which may tick recognition in the record without saving
    // it.
    settings_.Save();
    ApplyMultiDocumentRule();
    // When picture in picture has just been turned off while a two-camera mode is shown, the
    // document is shown alone again.
    if (previous.TwoIMAGEIN1 && !settings_.TwoIMAGEIN1 && document && (mode == 3 || mode == 4))
        ShowRole(0);
    RefreshCropButtons();
    emit stateChanged();
}

// ---------------------------------------------------------------------------------------------
// Shutdown

void MainController::Shutdown() {
    // Runs only once; shutDown also makes RequestCapture and OnDeviceChange ignore later calls.
    if (impl_->shutDown)
        return;
    impl_->shutDown = true;
    // The watch is dropped first so no orientation report arrives during the wait. Queued captures
    // are dropped, and the running one is allowed to finish.
    impl_->orientation.reset();
    WaitForCapture();
    // A start that never got a camera showing has nothing to store.
    if (!impl_->started)
        return;
    cv::Rect box;
    cv::Rect currentBox;
    // The crop boxes of the document and portrait cameras are stored as edges. Example: {100, 50,
    // 400, 300} becomes left 100, top 50, right 500, bottom 350. A camera with no box keeps its
    // old stored edges.
    for (const DeviceRole role : {DeviceRole::Document, DeviceRole::Portrait}) {
        CLumigrabClass* f = Facade(role);
        if (!f || !f->GetCropRect(box))
            continue;
        EdgeRect& stored =
            role == DeviceRole::Document ? settings_.documentPosition : settings_.portraitPosition;
        stored = {box.x, box.y, box.x + box.width, box.y + box.height};
        // Only the current role's box decides below whether the custom crop is kept for next time.
        if (role == CurrentRole(state_.deviceMode))
            currentBox = box;
    }
    // A custom crop without a box to remember starts uncropped next time.
    if (state_.cropTicked == static_cast<int>(CropButton::Custom) && currentBox.width <= 0)
        settings_.CUTPAGETYPE = static_cast<int>(CropButton::None);
    RefreshRecordFromControls();
    settings_.Save();
    // The cameras are stopped and released only after the record is saved.
    for (const DeviceRole role :
         {DeviceRole::Document, DeviceRole::Portrait, DeviceRole::Additional}) {
        if (auto& f = impl_->facades[Index(role)]) {
            f->Stop();
            f.reset();
        }
    }
}

}  // namespace lumigrab
