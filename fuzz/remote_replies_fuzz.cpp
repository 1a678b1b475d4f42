// JSON replies a camera server may send (and requests lumigrab-camserver may get): any text
// parses to a result or to nothing, sizes are positive, and a grab reply's picture goes through
// base64 and JPEG decoding without harm.
#include "camera/frame/JpegDecoder.h"
#include "camera/http/Base64.h"
#include "camera/http/CameraServerJson.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto sizes = lumigrab::ParseResolutionReply(text)) {
        for (const cv::Size& s : *sizes) {
            if (s.width < 1 || s.height < 1)
                std::abort();
        }
    }
    if (const auto base64 = lumigrab::ParseGrabImageReply(text)) {
        const std::vector<uint8_t> jpeg = lumigrab::DecodeBase64(*base64);
        if (jpeg.size() > base64->size())
            std::abort();
        lumigrab::DecodeJpegFrame(jpeg.data(), jpeg.size());
    }
    lumigrab::DecodeBase64(text);
    lumigrab::RequestCameraIndex(text);
    if (const auto resolution = lumigrab::RequestResolution(text)) {
        if (resolution->width < 1 || resolution->height < 1)
            std::abort();
    }
    lumigrab::RequestRotation(text);
    return 0;
}
