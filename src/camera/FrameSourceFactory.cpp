#include "camera/FrameSourceFactory.h"

#include "camera/ImageFileCamera.h"
#include "camera/VirtualDocumentCamera.h"
#include "camera/usb/UsbCamra.h"

namespace lumigrab {

std::unique_ptr<CVideoBaseClass> CreateFrameSource(int kind) {
    switch (kind) {
        case kSourceKindVirtual:
            return std::make_unique<CVirtualDocumentCamera>();
        case kSourceKindImageFile:
            return std::make_unique<CImageFileCamera>();
        // HTTP and vendor cameras have no source class in this build: the facade reports them
        // as failed set-ups.
        case kSourceKindHttp:
        case kSourceKindVendor:
            return nullptr;
        default:
            return std::make_unique<CUSBCamra>();
    }
}

}  // namespace lumigrab
