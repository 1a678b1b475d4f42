// The capture sizes the settings dialog offers: the device catalogue's answers for the roles it
// knows a USB camera of, and for any other camera (the virtual camera, a camera server, the
// vendor streaming camera) the one size it runs at now, with no model defaults (so choosing a
// size leaves the resolution fields alone and the defaults keep the stored size).
//
// Thread rule: thread-bound (the user-interface thread).
#pragma once

#include "app/SettingsRules.h"

#include <functional>

namespace lumigrab {

class CameraCaptureSizes : public ICaptureSizeCatalogue {
public:
    // The size a role's camera runs at; width or height below 1 when the role has none.
    using RunningSize = std::function<SizeItem(DeviceRole)>;
    // `catalogue` may be null: then every role offers its running size.
    CameraCaptureSizes(ICaptureSizeCatalogue* catalogue, RunningSize running)
        : catalogue_(catalogue), running_(std::move(running)) {}

    std::vector<SizeItem> OfferedSizes(DeviceRole role, const DeviceDescriptor& device) override;
    std::optional<SizeItem> DefaultCaptureSize(const DeviceDescriptor& device, int& dpi) override;
    std::optional<SizeItem> PortraitPreviewSize(int modelCode) override;

private:
    ICaptureSizeCatalogue* catalogue_;
    RunningSize running_;
};

}  // namespace lumigrab
