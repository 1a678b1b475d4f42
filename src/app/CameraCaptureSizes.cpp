/*
 * Offers capture sizes by asking the catalogue first. When there is no catalogue, or it offers no
 * sizes for the role, the single size from the running callback is offered instead. Without a
 * catalogue, the model-default questions answer nothing.
 */
#include "app/CameraCaptureSizes.h"

namespace lumigrab {

std::vector<SizeItem> CameraCaptureSizes::OfferedSizes(DeviceRole role,
                                                       const DeviceDescriptor& device) {
    if (catalogue_) {
        std::vector<SizeItem> sizes = catalogue_->OfferedSizes(role, device);
        if (!sizes.empty())
            return sizes;
    }
    const SizeItem size = running_ ? running_(role) : SizeItem{};
    // A width or height below 1 means the role runs at no size, so the list is empty rather than
    // holding a zero-sized entry.
    if (size.width < 1 || size.height < 1)
        return {};
    return {size};
}

std::optional<SizeItem> CameraCaptureSizes::DefaultCaptureSize(const DeviceDescriptor& device,
                                                               int& dpi) {
    return catalogue_ ? catalogue_->DefaultCaptureSize(device, dpi) : std::nullopt;
}

std::optional<SizeItem> CameraCaptureSizes::PortraitPreviewSize(int modelCode) {
    return catalogue_ ? catalogue_->PortraitPreviewSize(modelCode) : std::nullopt;
}

}  // namespace lumigrab
