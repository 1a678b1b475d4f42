#include "app/MainController.h"

#include "camera/LumigrabClass.h"

namespace lumigrab {

struct MainController::Impl {
    std::array<std::unique_ptr<CLumigrabClass>, kRoleCount> facades;
    std::array<IPreviewDisplay*, kRoleCount> displays{};
    cv::Rect previewArea;
};

MainController::MainController(IUiPort& ui, ControllerOptions options, QObject* parent)
    : QObject(parent), ui_(ui), options_(std::move(options)), impl_(std::make_unique<Impl>()) {}

MainController::~MainController() {
    Shutdown();
}

void MainController::SetPreviewDisplay(DeviceRole role, IPreviewDisplay* display) {
    impl_->displays[static_cast<int>(role)] = display;
}

void MainController::SetPreviewArea(const cv::Rect& area) {
    impl_->previewArea = area;
}

StartupStatus MainController::Start() {
    return StartupStatus::NoCamera;
}

void MainController::Shutdown() {}

std::string MainController::WindowTitle(const std::string& ownTitle) const {
    return ownTitle;
}

std::chrono::milliseconds MainController::SplashTime() const {
    return {};
}

CLumigrabClass* MainController::Facade(DeviceRole role) const {
    return impl_->facades[static_cast<int>(role)].get();
}

bool MainController::ShowRole(int) {
    return false;
}
void MainController::Capture() {}
void MainController::CaptureNotification() {}
void MainController::DeviceKey() {}
void MainController::RotateLeft() {}
void MainController::Rotate180() {}
void MainController::RotateRight() {}
void MainController::Switch() {}
void MainController::SetAutoExposure(bool) {}
void MainController::ExposureSliderMoved(int) {}
void MainController::TriggerFocus() {}
void MainController::SetCropMode(int) {}
void MainController::SetColourMode(int) {}
void MainController::SetNamingRule(int) {}
void MainController::SetIndex(int) {}
void MainController::SetPrefix(const std::string&) {}
void MainController::SetOutputCheck(int, bool) {}
void MainController::SetBarcodeRecognition(bool) {}
void MainController::OpenStorageFolder() {}
void MainController::OpenThumbnail(int) {}
void MainController::DeleteThumbnail(int) {}
void MainController::OnDeviceChange() {}

}  // namespace lumigrab
