// Camera source texts: any bytes parse to a source or to nothing, never crash, and what a
// parse gives is a kind the facade knows.
#include "camera/CameraSource.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto source = lumigrab::ParseCameraSource(text)) {
        if (source->kind < lumigrab::kSourceKindUsb ||
            source->kind > lumigrab::kSourceKindImageFile || source->index < 0) {
            std::abort();
        }
    }
    return 0;
}
