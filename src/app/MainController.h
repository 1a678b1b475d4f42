// The main controller of the desktop program: it owns the settings record, the branding
// record, the camera facades of the three roles, the thumbnail strip and the capture worker,
// and carries out every command of the main window. It knows no widgets: it shows state and
// asks questions through the UI port and its signals, so tests drive it without a window.
//
// How the window uses it:
//   1. Construct it with the window's UI port and the command-line options; hand it the
//      preview display of each role (SetPreviewDisplay) and the preview area (SetPreviewArea).
//   2. Call Start(). Anything but StartupStatus::Ready: the controller has already told the
//      user why (through the UI port); the window closes. Ready: read Branding() for title,
//      logo, splash and owner line, SplashTime() for how long the splash stays.
//   3. Draw State(), Layout() and Thumbnails(); redraw them on stateChanged, layoutChanged and
//      thumbnailsChanged. captureStarted / captureFinished bracket a running capture.
//   4. Forward user actions to the slots: Capture (button, Space, Ctrl+E), CaptureNotification
//      (the camera's snapshot button), the rotate buttons, Switch, the exposure controls, the
//      crop, colour, naming and output buttons, the thumbnail menu, DeviceKey (letter P and
//      Ctrl+W), and OnDeviceChange from the hot-plug monitor. On every resize call
//      SetPreviewArea again.
//   5. When the window closes, call Shutdown() (also done by the destructor).
//
// Thread rule: thread-bound to the thread it was created on (the user-interface thread).
// Captures are processed and written on a worker thread; what the worker needs of the person
// at the desk (the free-name dialog, messages, the shutter sound) is handed to this thread.
#pragma once

#include "app/Branding.h"
#include "app/CaptureCommand.h"
#include "app/DeviceCatalogue.h"
#include "app/DeviceModes.h"
#include "app/MainWindowState.h"
#include "app/OrientationWatch.h"
#include "app/StorageLayout.h"
#include "app/SystemSettings.h"
#include "app/ThumbnailStrip.h"
#include "app/UiPort.h"
#include "camera/FrameSourceFactory.h"

#include <QObject>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumigrab {

class CLumigrabClass;
class ICaptureSizeCatalogue;
class IPreviewDisplay;
struct CaptureReport;

struct ControllerOptions {
    // Sys.ini; empty: the per-user default (DefaultSettingsFile).
    std::filesystem::path settingsFile;
    // Where data.dat is looked up first (empty: beside the program); then in the installed
    // data folder.
    std::filesystem::path programFolder;
    // Camera source texts (demo, file:PATH, ...) that fill the document and portrait roles
    // instead of the catalogue; empty: the catalogue decides.
    std::string documentCamera;
    std::string portraitCamera;
    IDeviceCatalogue* catalogue = nullptr;  // none: no USB camera is looked for
    // The settings dialog's capture sizes and model defaults (the USB catalogue); none: each
    // role offers the size its camera runs at.
    ICaptureSizeCatalogue* captureSizes = nullptr;
    OrientationWatchFactory orientationWatch;  // none: DOCCHECK starts nothing
    FrameSourceFactory sourceFactory = CreateFrameSource;
    std::function<NameClock()> clock = &NameClock::Now;
    // Copy's printer, called on this object's thread; none: Copy prints nothing.
    PrintImageFile print;
    // How long a capture waits for a camera's first frame.
    std::chrono::milliseconds firstFrameWait{5000};
};

enum class StartupStatus {
    Ready,
    BrandingMissing,  // data.dat cannot be opened
    BrandingDamaged,  // data.dat is cut short or its sizes cannot be right
    NoCamera,         // no role could be started and the virtual camera was declined
};

class MainController : public QObject {
    Q_OBJECT

public:
    MainController(IUiPort& ui, ControllerOptions options, QObject* parent = nullptr);
    ~MainController() override;

    // The display that shows a role's preview; set before Start (may stay null).
    void SetPreviewDisplay(DeviceRole role, IPreviewDisplay* display);
    // The preview area in the window; the current device mode is shown again in it.
    void SetPreviewArea(const cv::Rect& area);

    // The start-up sequence: branding, Sys.ini, storage folder, cameras, controls from the
    // record, orientation watch, MULTIDOC. Tells the user itself why it fails.
    StartupStatus Start();
    // Stops the orientation watch, waits for a running capture, stores the crop boxes and the
    // settings and destroys the facades. Idempotent.
    void Shutdown();

    const BrandingRecord& Branding() const { return branding_; }
    // The window title: "<caption> (Ver2.3.11.0)" when the branding has a caption, else
    // `ownTitle`.
    std::string WindowTitle(const std::string& ownTitle) const;
    // How long the splash stays after start-up: the camera's settling time.
    std::chrono::milliseconds SplashTime() const;

    const SystemSettings& Settings() const { return settings_; }
    const MainWindowState& State() const { return state_; }
    const PreviewLayout& Layout() const { return layout_; }
    const ThumbnailSlot& Thumbnail(int position) const { return thumbnails_.At(position); }
    // The facade of a role, or null; the window reaches the overlays through its preview.
    CLumigrabClass* Facade(DeviceRole role) const;
    // What the catalogue says about capture sizes; null without one.
    ICaptureSizeCatalogue* CaptureSizes() const { return options_.captureSizes; }
    bool IsCapturing() const { return state_.capturing; }

    // The cameras whose property dialogs the camera-properties button opens, in that order:
    // the portrait and then the additional camera in modes 1 and 5, the additional camera in
    // mode 2, else the document camera. Cameras that are not there are left out.
    std::vector<CLumigrabClass*> PropertyDialogCameras() const;
    // After those dialogs closed: the document camera's exposure, which they may have changed,
    // is read back into the exposure controls.
    void CameraPropertiesClosed();
    // The camera's format dialog set another stream: a USB camera's size (and for the document
    // camera its compressed mode, MJPGMODE) is stored in Sys.ini at once, so the next start runs
    // the same stream. The frame rate is not stored.
    void StreamFormatChosen(CLumigrabClass& camera);

    // Shows device mode 0 to 6: stops and hides the roles it does not use, places, shows and
    // runs the others. False when a role it needs is missing or does not run.
    bool ShowRole(int mode);
    // Installs the record the settings dialog confirmed and re-applies what changed to the
    // running cameras.
    void ApplySettings(const SystemSettings& confirmed);
    // The settings dialog's OK: the record with REFDPI taken from the last successful DPI
    // calibration of this run (-1 when none succeeded), installed and re-applied.
    void ConfirmSettings(SystemSettings confirmed);
    // DPI calibration on the document camera; the failure message is shown through the UI port.
    bool CalibrateDocument();
    // A file a collector wrote (merged page, PDF, TIF) becomes the newest thumbnail.
    void AddThumbnail(const std::filesystem::path& file);
    // The window reports its collector windows opening and ending: while one is open, a click
    // that would switch to another way of collecting is refused.
    void SetCollectorOpen(CollectorWindow window, bool open);

public slots:
    // Capture: button, Space and Ctrl+E. While one runs, further requests wait their turn.
    void Capture();
    // The camera's snapshot button.
    void CaptureNotification();
    // Capture as PDF: button, Ctrl+Q and O. Waits its turn like Capture.
    void CaptureAsPdf();
    // Copy: button, and letter P and Ctrl+W with KEYFUNC 0. Waits its turn like Capture.
    void Copy();
    // Letter P and Ctrl+W: with KEYFUNC 0 copies, with KEYFUNC 1 toggles barcode recognition.
    void DeviceKey();

    void RotateLeft();
    void Rotate180();
    void RotateRight();
    void Switch();

    void SetAutoExposure(bool on);
    // One slider notification with the slider's new position: the exposure moves one unit.
    void ExposureSliderMoved(int position);
    void TriggerFocus();

    void SetCropMode(int mode);    // CropButton
    void SetColourMode(int mode);  // 0 colour, 1 gray, 2 black and white, 3 inverted
    void SetNamingRule(int rule);  // 0 fixed prefix, 1 date and time, 2 free naming
    void SetIndex(int index);
    void SetPrefix(const std::string& prefix);
    // The prefix list editor's OK: the list ("A|B") becomes PRECHOOSE and is saved at once.
    void SetPrefixList(const std::string& list);
    // OutputCheck. Ticking a box while another way of collecting has its window open is
    // refused with a message; unticking a box whose collector window is open ends that window
    // (collectorToEnd).
    void SetOutputCheck(int check, bool ticked);
    void SetBarcodeRecognition(bool on);
    void OpenStorageFolder();

    // Thumbnail menu, by position in the strip (0 top).
    void OpenThumbnail(int position);
    void DeleteThumbnail(int position);

    // The system reported that devices came or went.
    void OnDeviceChange();
    // The orientation watch found the document turned by `angle`.
    void OnOrientationDetected(int angle);

signals:
    void stateChanged();
    void layoutChanged();
    void thumbnailsChanged();
    void captureStarted();
    // saved: files were written.
    void captureFinished(bool saved);
    // A capture while MERGE or PDFORTIF is on saved these files for the collector.
    void savedForCollection(const lumigrab::CollectedCapture& capture);
    // The box of an open collector window was unticked: the window ends without a document.
    void collectorToEnd(lumigrab::CollectorWindow window);

private:
    struct Impl;

    void ReadControlsFromRecord();
    void RestoreCropBox();
    void RefreshRecordFromControls();
    void ApplyMultiDocumentRule();
    std::shared_ptr<CLumigrabClass> OpenNamedCamera(const std::string& source, DeviceRole role);
    std::shared_ptr<CLumigrabClass> OpenCataloguedDocument();
    std::shared_ptr<CLumigrabClass> OpenCataloguedCompanion(DeviceRole role);
    bool CreateFacades();
    void RefreshCropButtons();
    void Rotate(int delta);
    void ExposureFromCamera(bool atStartUp);
    void SettleFocus(CLumigrabClass& document);
    void RefocusLater();
    void RequestCapture(CaptureKind kind);
    void StartCapture(CaptureKind kind);
    void FinishCapture(const SystemSettings& working, const CaptureReport& report);
    void WaitForCapture();
    void UpdateOrientationWatch();

    IUiPort& ui_;
    ControllerOptions options_;
    SystemSettings settings_;
    double calibratedResolution_ = -1.0;   // dots per inch; -1 until a calibration succeeds
    std::array<bool, 2> collectorOpen_{};  // by CollectorWindow
    BrandingRecord branding_;
    MainWindowState state_;
    PreviewLayout layout_;
    ThumbnailStrip thumbnails_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumigrab
