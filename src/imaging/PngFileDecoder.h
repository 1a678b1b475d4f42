// libpng adapter for the PNG pictures most inputs are: grey, RGB and RGBA without a
// transparency chunk, at any bit depth, interlaced or not. They decode as OpenCV decodes them
// (BGR order, 16-bit samples kept, alpha kept for the reader to drop), without loading OpenCV's
// codec library; the other PNG kinds (palettes, grey with alpha, transparency chunks) are left
// to it.
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lumigrab {

// The picture; an empty one with the reason when the data is damaged; none for a PNG kind this
// decoder leaves to OpenCV.
std::optional<cv::Mat> DecodePng(std::span<const std::uint8_t> data, std::string& reason);

}  // namespace lumigrab
