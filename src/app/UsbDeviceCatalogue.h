// The device catalogue the desktop program uses: the catalogue's camera types from
// VideoDevices.txt (beside the program, else in the installed data folder) and the USB cameras
// attached now. The user's choice of document and portrait camera (--camera and
// --portrait-camera when they name a USB camera) is remembered in Sys.ini ([Device] DocCamera
// and PorCamera) and honoured at every start until another choice replaces it.
//
// Thread rule: thread-bound (the user-interface thread).
#pragma once

#include "app/DeviceCatalogue.h"
#include "camera/DeviceTypes.h"
#include "camera/usb/VideoSystem.h"

#include <filesystem>
#include <memory>
#include <string>

namespace lumigrab {

class UsbDeviceCatalogue : public IDeviceCatalogue {
public:
    // documentChoice, portraitChoice: a new choice from the command line, or empty.
    UsbDeviceCatalogue(std::string documentChoice, std::string portraitChoice,
                       const std::filesystem::path& programFolder,
                       std::shared_ptr<IVideoSystem> system = SystemVideoAccess());

    void FillDescriptors(SystemSettings& settings) override;
    bool StreamsMjpg(const DeviceDescriptor& device) override;
    bool HasStillPin(const DeviceDescriptor& device) override;

    // Whether a camera source text names a USB camera the catalogue can remember.
    static bool IsUsbCamera(const std::string& source);

private:
    const std::string documentChoice_;
    const std::string portraitChoice_;
    const std::shared_ptr<IVideoSystem> system_;
    DeviceTypes types_;
};

}  // namespace lumigrab
