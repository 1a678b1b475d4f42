// What the controller tests share: a Qt event loop, a station folder with branding and Sys.ini,
// small virtual cameras, and a display that remembers how the preview turned.
#pragma once

#include "TempFolder.h"
#include "app/Branding.h"
#include "app/MainController.h"
#include "app/RecordingUiPort.h"
#include "camera/VirtualDocumentCamera.h"
#include "preview/PreviewDisplay.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lumigrab::testing {

// One application object for the whole test program, made before the first test.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "controller_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            application_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Gone before the program's exit handlers run, while Qt's own globals still exist.
    void TearDown() override { application_.reset(); }

private:
    std::unique_ptr<QCoreApplication> application_;
};

// Serves the event loop until `done` holds or `bound` passed; whether it held.
inline bool ServeEventsUntil(const std::function<bool()>& done,
                             std::chrono::milliseconds bound = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class TurnRecordingDisplay : public IPreviewDisplay {
public:
    void ShowFrame(const cv::Mat&) override {}
    void OverlaysChanged() override {}
    void Rotated(int delta) override { turns.push_back(delta); }
    void SetVisible(bool) override {}
    void MoveTo(const cv::Rect&) override {}
    void Zoom(bool) override {}
    void AllowMouseInteraction(bool) override {}
    void ShowMatrix(const cv::Mat&, int) override {}

    std::vector<int> turns;
};

// A small virtual camera whose exposure property remembers every value it was given.
class ExposureCamera : public CVirtualDocumentCamera {
public:
    explicit ExposureCamera(std::shared_ptr<std::vector<long>> written)
        : CVirtualDocumentCamera(SmallOptions()), written_(std::move(written)) {}

    static VirtualCameraOptions SmallOptions() {
        VirtualCameraOptions options;
        options.size = {640, 480};
        return options;
    }
    HRESULT SetCameraProperty(long property, long value) override {
        if (property == 4)
            written_->push_back(value);
        return S_OK;
    }
    HRESULT GetCameraProperty(long property, long& value, long& flags) override {
        value = property == 4 && !written_->empty() ? written_->back() : 0;
        flags = 2;
        return S_OK;
    }
    HRESULT SetResolution(int width, int height) override {
        resolutions.push_back({width, height});
        return CVirtualDocumentCamera::SetResolution(width, height);
    }
    HRESULT GetCameraPropertyRange(long, PropertyRange& range) override {
        range = {0, 30, 1, 15, 3};
        return S_OK;
    }

    std::vector<cv::Size> resolutions;  // every size asked for, in order

private:
    std::shared_ptr<std::vector<long>> written_;
};

// A USB document camera that can be pulled out: it counts as present while `plugged` holds.
class PluggableCamera : public ExposureCamera {
public:
    PluggableCamera(std::shared_ptr<std::vector<long>> written,
                    std::shared_ptr<std::atomic<bool>> plugged)
        : ExposureCamera(std::move(written)), plugged_(std::move(plugged)) {}
    int CountDevices(const std::string&, const std::string&) override { return *plugged_ ? 1 : 0; }

private:
    std::shared_ptr<std::atomic<bool>> plugged_;
};

// The catalogue of a station with one USB document camera.
class OneCameraCatalogue : public IDeviceCatalogue {
public:
    void FillDescriptors(SystemSettings& settings) override {
        settings.documentDevice.modelCode = 0;
        settings.documentDevice.vendorId = "1D6B";
        settings.documentDevice.productId = "0102";
    }
    bool StreamsMjpg(const DeviceDescriptor&) override { return true; }
    bool HasStillPin(const DeviceDescriptor&) override { return false; }
};

// A station: program folder with data.dat, a Sys.ini, and a storage folder.
class Station {
public:
    Station() {
        std::filesystem::create_directories(ProgramFolder());
        BrandingRecord branding;
        branding.logo = cv::Mat(8, 12, CV_8UC3, cv::Scalar(40, 90, 160));
        branding.caption = "Test station";
        WriteBranding(EncodeBranding(branding));
        ini_ = {{"FILE",
                 {{"FOLDPATH", (folder_ / "out").string()},
                  {"TypeofImageName", "0"},
                  {"PREFIX", "IMG"}}},
                {"IMAGE", {{"INDEX", "0"}, {"DATEFOLDER", "0"}, {"CUTPAGETYPE", "0"}}},
                {"Language", {{"Current", "EN"}}}};
    }

    std::filesystem::path ProgramFolder() const { return folder_ / "program"; }
    std::filesystem::path SettingsFile() const { return folder_ / "Sys.ini"; }
    std::filesystem::path StorageFolder() const { return folder_ / "out"; }
    const std::filesystem::path& Folder() const { return folder_.Path(); }

    void WriteBranding(const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(ProgramFolder() / kBrandingFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void Set(const std::string& section, const std::string& key, const std::string& value) {
        ini_[section][key] = value;
    }

    // Options with the Sys.ini written; cameras are small virtual ones.
    ControllerOptions Options() const {
        std::ofstream out(SettingsFile(), std::ios::trunc);
        for (const auto& [section, keys] : ini_) {
            out << '[' << section << "]\n";
            for (const auto& [key, value] : keys)
                out << key << '=' << value << '\n';
        }
        out.close();
        ControllerOptions options;
        options.settingsFile = SettingsFile();
        options.programFolder = ProgramFolder();
        options.sourceFactory = [written = exposureWrites, plugged = usbPlugged](
                                    int kind) -> std::unique_ptr<CVideoBaseClass> {
            if (kind == kSourceKindVirtual)
                return std::make_unique<ExposureCamera>(written);
            if (kind == kSourceKindUsb)
                return std::make_unique<PluggableCamera>(written, plugged);
            return CreateFrameSource(kind);
        };
        options.firstFrameWait = std::chrono::seconds(20);
        return options;
    }

    // The same, with the virtual camera as the document camera.
    ControllerOptions DemoOptions() const {
        ControllerOptions options = Options();
        options.documentCamera = "demo";
        return options;
    }

    std::shared_ptr<std::vector<long>> exposureWrites = std::make_shared<std::vector<long>>();
    std::shared_ptr<std::atomic<bool>> usbPlugged = std::make_shared<std::atomic<bool>>(true);

private:
    TempFolder folder_;
    std::map<std::string, std::map<std::string, std::string>> ini_;
};

}  // namespace lumigrab::testing
