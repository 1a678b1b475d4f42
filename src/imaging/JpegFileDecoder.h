// libjpeg adapter for JPEG files: decodes with the accurate transform, and treats data that
// libjpeg finds damaged or cut short as a failure with the library's reason instead of letting
// it print warnings and hand back grey rows.
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <span>
#include <string>

namespace lumigrab {

// Grey JPEGs give one channel, all others three (BGR; CMYK converted). Empty with the reason
// when the data is damaged or truncated. The caller has checked the size against the limit.
cv::Mat DecodeJpeg(std::span<const std::uint8_t> data, std::string& reason);

}  // namespace lumigrab
