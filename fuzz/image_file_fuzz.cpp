// A picture from arbitrary file content: it is decoded within the pixel limit or refused with a
// reason, never a crash, a hang or an allocation beyond the limit. Both channel choices run, as
// the commands use both.
#include "imaging/ImageFileReader.h"
#include "imaging/PixelLimit.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const auto channels : {lumigrab::ImageChannels::Own, lumigrab::ImageChannels::Bgr}) {
        std::string reason;
        const cv::Mat image = lumigrab::DecodeImageData(bytes, channels, reason);
        // A result is a usable picture within the limit, or there is a reason for none.
        if (image.empty()
                ? reason.empty()
                : !lumigrab::WithinPixelLimit(image.cols, image.rows) || image.depth() != CV_8U)
            std::abort();
    }
    return 0;
}
