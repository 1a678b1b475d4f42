#include "camera/FrameSourceFactory.h"

#include "camera/ImageFileCamera.h"
#include "camera/VirtualDocumentCamera.h"
#include "camera/http/TcpRemoteData.h"
#include "camera/usb/UsbCamra.h"

namespace lumigrab {

std::unique_ptr<CVideoBaseClass> CreateFrameSource(int kind) {
    switch (kind) {
        case kSourceKindVirtual:
            return std::make_unique<CVirtualDocumentCamera>();
        case kSourceKindImageFile:
            return std::make_unique<CImageFileCamera>();
        case kSourceKindHttp:
            return std::make_unique<CTcpRemoteData>();
        // Vendor cameras have no source class in this build: the facade reports them as
        // failed set-ups.
        case kSourceKindVendor:
            return nullptr;
        default:
            return std::make_unique<CUSBCamra>();
    }
}

}  // namespace lumigrab
