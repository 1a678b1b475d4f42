// The LZW code stream of a GIF image of 8-bit palette indices, as GIF stores it (split into
// data sub-blocks by the caller).
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace lumigrab {

// The minimum code size written before the data for 8-bit indices.
inline constexpr int kGifLzwMinimumCodeSize = 8;

// Compresses palette indices handed over in pieces (row by row, in order): codes packed least
// significant bit first, from the first clear code to the end code.
class GifLzwCompressor {
public:
    // pixelCount: how many indices will come in all (sizes the output buffer).
    explicit GifLzwCompressor(size_t pixelCount);
    ~GifLzwCompressor();
    GifLzwCompressor(const GifLzwCompressor&) = delete;
    GifLzwCompressor& operator=(const GifLzwCompressor&) = delete;

    void Add(const std::uint8_t* indices, size_t count);
    // The code stream; nothing may be added afterwards.
    std::vector<std::uint8_t> Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The code stream of a whole picture of indices (CV_8UC1, row by row).
std::vector<std::uint8_t> CompressGifIndices(const cv::Mat& indices);

}  // namespace lumigrab
