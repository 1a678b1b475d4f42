// Capture sizes for the settings dialog when no device catalogue answers: each role offers the
// size its camera runs at now, and no model defaults are known (so choosing a size leaves the
// resolution fields alone and the defaults keep the stored size).
//
// Thread rule: thread-bound (the user-interface thread).
#pragma once

#include "app/SettingsRules.h"

#include <functional>

namespace lumigrab {

class RunningCameraSizes : public ICaptureSizeCatalogue {
public:
    // The size a role's camera runs at; width or height below 1 when the role has none.
    using RunningSize = std::function<SizeItem(DeviceRole)>;
    explicit RunningCameraSizes(RunningSize running) : running_(std::move(running)) {}

    std::vector<SizeItem> OfferedSizes(DeviceRole role, const DeviceDescriptor&) override {
        const SizeItem size = running_(role);
        if (size.width < 1 || size.height < 1)
            return {};
        return {size};
    }
    std::optional<SizeItem> DefaultCaptureSize(const DeviceDescriptor&, int&) override {
        return std::nullopt;
    }
    std::optional<SizeItem> PortraitPreviewSize(int) override { return std::nullopt; }

private:
    RunningSize running_;
};

}  // namespace lumigrab
