// A main window over a real controller for widget tests: its own Sys.ini, storage folder and
// branding file in a temporary folder, the virtual camera (small frames, so sanitizer builds
// stay quick) and the UI port replaced by the recorder.
#pragma once

#include "app/Branding.h"
#include "app/MainController.h"
#include "app/RecordingUiPort.h"
#include "camera/VirtualDocumentCamera.h"
#include "ui/LumigrabDlg.h"
#include "ui/ObjectContainer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace lumigrab::testing {

// The virtual camera with an exposure control (camera property 4) it remembers.
class ExposureDemoCamera : public CVirtualDocumentCamera {
public:
    static constexpr long kExposure = 4;

    explicit ExposureDemoCamera(const VirtualCameraOptions& options)
        : CVirtualDocumentCamera(options) {}
    HRESULT GetCameraPropertyRange(long property, PropertyRange& range) override {
        if (property != kExposure)
            return CVirtualDocumentCamera::GetCameraPropertyRange(property, range);
        range = {-13, 30, 1, -5, 2};
        return S_OK;
    }
    HRESULT GetCameraProperty(long property, long& value, long& flags) override {
        if (property != kExposure)
            return CVirtualDocumentCamera::GetCameraProperty(property, value, flags);
        value = value_;
        flags = 2;
        return S_OK;
    }
    HRESULT SetCameraProperty(long property, long value) override {
        if (property != kExposure)
            return CVirtualDocumentCamera::SetCameraProperty(property, value);
        value_ = value;
        return S_OK;
    }

private:
    long value_ = -5;
};

using SettingsKeys = std::map<std::string, std::map<std::string, std::string>>;

class WindowFixture {
public:
    WindowFixture() { std::filesystem::create_directories(OutputFolder()); }
    ~WindowFixture() {
        window.reset();
        controller.reset();
    }

    std::filesystem::path Folder() const { return folder_.path().toStdString(); }
    std::filesystem::path OutputFolder() const { return Folder() / "out"; }

    // Sys.ini: captures into OutputFolder() named IMG + index, no date folder; `keys` add to
    // or replace these.
    void WriteSettings(const SettingsKeys& keys = {}) {
        SettingsKeys all = {
            {"FILE",
             {{"FOLDPATH", OutputFolder().string()}, {"TypeofImageName", "0"}, {"PREFIX", "IMG"}}},
            {"IMAGE", {{"DATEFOLDER", "0"}, {"INDEX", "0"}}},
            {"SOUND", {{"Play", "false"}}}};
        for (const auto& [section, entries] : keys) {
            for (const auto& [key, value] : entries)
                all[section][key] = value;
        }
        std::ofstream file(Folder() / "Sys.ini");
        for (const auto& [section, entries] : all) {
            file << "[" << section << "]\n";
            for (const auto& [key, value] : entries)
                file << key << "=" << value << "\n";
        }
    }

    // A window over a started controller; the document and portrait roles take the
    // virtual camera as the texts say ("" for none).
    StartupStatus Open(const std::string& document = "demo", const std::string& portrait = "") {
        if (!std::filesystem::exists(Folder() / "Sys.ini"))
            WriteSettings();
        BrandingRecord branding;
        branding.logo = cv::Mat(55, 129, CV_8UC3, cv::Scalar(200, 120, 40));
        const std::vector<std::uint8_t> bytes = EncodeBranding(branding);
        std::ofstream(Folder() / kBrandingFileName, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));

        ControllerOptions options;
        options.settingsFile = Folder() / "Sys.ini";
        options.programFolder = Folder();
        options.documentCamera = document;
        options.portraitCamera = portrait;
        options.print = print;
        options.catalogue = catalogue;
        options.captureSizes = captureSizes;
        options.sourceFactory = [usb = usbSources](int kind) -> std::unique_ptr<CVideoBaseClass> {
            if (kind == kSourceKindUsb && usb)
                return usb(kind);
            if (kind != kSourceKindVirtual)
                return CreateFrameSource(kind);
            VirtualCameraOptions small;
            small.size = {1024, 768};
            return std::make_unique<ExposureDemoCamera>(small);
        };
        controller = std::make_unique<MainController>(ui, options);
        window = std::make_unique<CLumigrabDlg>(*controller, ui);
        const StartupStatus status = controller->Start();
        window->ShowBranding();
        window->Refresh();
        window->show();
        QCoreApplication::processEvents();
        return status;
    }

    // Waits until the display of `role` painted a frame of its camera.
    bool WaitForPicture(DeviceRole role = DeviceRole::Document) {
        return QTest::qWaitFor([&] { return window->Display(role)->PaintedFrames() > 0; }, 20000);
    }

    // One capture started by `start` and waited for.
    bool Capture(const std::function<void()>& start) {
        QSignalSpy finished(controller.get(), &MainController::captureFinished);
        start();
        return finished.count() > 0 || finished.wait(60000);
    }

    template <typename T>
    T* Child(const char* name) const {
        return window->findChild<T*>(name);
    }

    RecordingUiPort ui;
    PrintImageFile print;  // Copy's printer, set before Open
    // A device catalogue, its size answers and how USB cameras are opened, set before Open
    // (none: only the cameras Open names run).
    IDeviceCatalogue* catalogue = nullptr;
    ICaptureSizeCatalogue* captureSizes = nullptr;
    FrameSourceFactory usbSources;
    std::unique_ptr<MainController> controller;
    std::unique_ptr<CLumigrabDlg> window;

private:
    QTemporaryDir folder_;
};

}  // namespace lumigrab::testing
