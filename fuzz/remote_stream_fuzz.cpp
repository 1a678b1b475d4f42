// The remote camera's stream parser on any bytes, in receives of any sizes: every part it
// hands out lies inside its buffer and is not empty, and it never holds more than it may.
// Each part is decoded as the source would, so damaged JPEG is exercised too.
#include "camera/frame/JpegDecoder.h"
#include "camera/http/MultipartReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte chooses the receive size, so separators split at every place.
    const std::size_t piece = 1 + data[0] * 37u;
    ++data;
    --size;
    lumigrab::MultipartReader reader;
    const auto onPart = [](const uint8_t* body, std::size_t length) {
        if (body == nullptr || length == 0 || length >= lumigrab::MultipartReader::kCapacity)
            std::abort();
        lumigrab::DecodeJpegFrame(body, length);
    };
    for (std::size_t at = 0; at < size; at += piece) {
        reader.Feed(data + at, std::min(piece, size - at), onPart);
        if (reader.Held() >= lumigrab::MultipartReader::kCapacity)
            std::abort();
    }
    return 0;
}
