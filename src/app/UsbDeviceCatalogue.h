// The device catalogue the desktop program uses: the catalogue's camera types from
// VideoDevices.txt (beside the program, else in the installed data folder) and the USB cameras
// attached now. The user's choice of document and portrait camera (--camera and
// --portrait-camera when they name a USB camera) is remembered in Sys.ini ([Device] DocCamera
// and PorCamera) and honoured at every start until another choice replaces it. It also answers
// the settings dialog's questions about capture sizes: the sizes a role's USB camera offers
// (for a camera the catalogue does not know, the sizes the camera itself lists) and the
// document model's default size and resolution.
//
// Thread rule: thread-bound (the user-interface thread).
#pragma once

#include "app/DeviceCatalogue.h"
#include "app/SettingsRules.h"
#include "camera/DeviceTypes.h"
#include "camera/usb/VideoSystem.h"

#include <filesystem>
#include <memory>
#include <string>

namespace lumigrab {

class UsbDeviceCatalogue : public IDeviceCatalogue, public ICaptureSizeCatalogue {
public:
    // documentChoice, portraitChoice: a new choice from the command line, or empty.
    UsbDeviceCatalogue(std::string documentChoice, std::string portraitChoice,
                       const std::filesystem::path& programFolder,
                       std::shared_ptr<IVideoSystem> system = SystemVideoAccess());

    void FillDescriptors(SystemSettings& settings) override;
    bool StreamsMjpg(const DeviceDescriptor& device) override;
    bool HasStillPin(const DeviceDescriptor& device) override;

    // Empty for a role without a USB camera (the vendor streaming camera, for instance).
    std::vector<SizeItem> OfferedSizes(DeviceRole role, const DeviceDescriptor& device) override;
    std::optional<SizeItem> DefaultCaptureSize(const DeviceDescriptor& device, int& dpi) override;
    std::optional<SizeItem> PortraitPreviewSize(int modelCode) override;

    // Whether a camera source text names a USB camera the catalogue can remember.
    static bool IsUsbCamera(const std::string& source);

private:
    const std::string documentChoice_;
    const std::string portraitChoice_;
    const std::shared_ptr<IVideoSystem> system_;
    DeviceTypes types_;
};

}  // namespace lumigrab
