// The LZW code stream of a GIF image of 8-bit palette indices, as GIF stores it (split into
// data sub-blocks by the caller).
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace lumigrab {

// The minimum code size written before the data for 8-bit indices.
inline constexpr int kGifLzwMinimumCodeSize = 8;

// Compresses the indices (CV_8UC1, row by row): codes packed least significant bit first,
// from the first clear code to the end code.
std::vector<std::uint8_t> CompressGifIndices(const cv::Mat& indices);

}  // namespace lumigrab
