// Truevision TGA reader: true-colour (24 or 32 bits) and grey (8 bits) pictures, uncompressed
// or run-length encoded, in any of the four row and column orders.
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <span>
#include <string>

namespace lumigrab {

// Grey pictures give one channel, true-colour ones three (BGR; alpha dropped). Empty with the
// reason for other kinds or damaged data. The caller has checked the size against the limit.
cv::Mat DecodeTga(std::span<const std::uint8_t> data, std::string& reason);

}  // namespace lumigrab
