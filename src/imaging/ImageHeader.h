// The size of a picture read from its file header, before any pixel is decoded, so that the
// pixel limit holds before a decoder allocates anything.
//
// Thread rule: reentrant.
#pragma once

#include "imaging/ImageFormat.h"

#include <cstdint>
#include <span>
#include <string>

namespace lumigrab {

struct ImageHeader {
    ImageFormat format = ImageFormat::Jpeg;
    int width = 0;
    int height = 0;
    int orientation = 1;  // EXIF orientation of a JPEG, 1..8; 1 (as stored) for the others
};

// Recognises the format of `data` and reads the picture's size from its header. False with the
// reason when the content is none of the formats read, the header is damaged, or the picture is
// larger than the pixel limit.
bool ReadImageHeader(std::span<const std::uint8_t> data, ImageHeader& header, std::string& reason);

// The reason given for a picture of `width` x `height` beyond the pixel limit.
std::string PixelLimitReason(std::int64_t width, std::int64_t height);

}  // namespace lumigrab
