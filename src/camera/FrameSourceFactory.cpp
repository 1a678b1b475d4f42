/*
 * Maps a source kind to a new frame source object owned by the caller, which still has to set it
 * up.
 */
#include "camera/FrameSourceFactory.h"

#include "camera/ImageFileCamera.h"
#include "camera/VirtualDocumentCamera.h"
#include "camera/http/TcpRemoteData.h"
#include "camera/usb/UsbCamra.h"
#include "camera/vendor/CHDStreamerData.h"

namespace lumigrab {

std::unique_ptr<CVideoBaseClass> CreateFrameSource(int kind) {
    switch (kind) {
        case kSourceKindVirtual:
            return std::make_unique<CVirtualDocumentCamera>();
        case kSourceKindImageFile:
            return std::make_unique<CImageFileCamera>();
        case kSourceKindHttp:
            return std::make_unique<CTcpRemoteData>();
        case kSourceKindVendor:
            return std::make_unique<CCHDStreamerData>();
        // Every unlisted kind, kSourceKindUsb included, gets a USB camera.
        default:
            return std::make_unique<CUSBCamra>();
    }
}

}  // namespace lumigrab
