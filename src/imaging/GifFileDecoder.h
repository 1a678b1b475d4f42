// giflib adapter for GIF files: the first picture of the file on its logical screen.
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <span>
#include <string>

namespace lumigrab {

// One channel when every palette colour is a grey, three (BGR) otherwise; pixels outside the
// first picture and transparent ones are white. Empty with the reason when the data is damaged
// or the picture is larger than the pixel limit.
cv::Mat DecodeGif(std::span<const std::uint8_t> data, std::string& reason);

}  // namespace lumigrab
