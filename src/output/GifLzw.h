// The LZW code stream of a GIF image of 8-bit palette indices, as GIF stores it (split into
// data sub-blocks by the caller).
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lumigrab {

// The minimum code size written before the data for 8-bit indices.
inline constexpr int kGifLzwMinimumCodeSize = 8;

// Compresses palette indices handed over in pieces (row by row, in order): codes packed least
// significant bit first, from the first clear code to the end code.
class GifLzwCompressor {
public:
    // pixelCount: how many indices will come in all (sizes the output buffer). A continuation
    // compresses the rows after another compressor's, to be joined behind them (see
    // JoinGifLzwStreams); it writes no clear code of its own at the start.
    enum class Start { Stream, Continuation };
    explicit GifLzwCompressor(size_t pixelCount, Start start = Start::Stream);
    ~GifLzwCompressor();
    GifLzwCompressor(const GifLzwCompressor&) = delete;
    GifLzwCompressor& operator=(const GifLzwCompressor&) = delete;

    void Add(const std::uint8_t* indices, size_t count);
    // The code stream; nothing may be added afterwards.
    std::vector<std::uint8_t> Finish();

private:
    friend std::vector<std::uint8_t> JoinGifLzwStreams(GifLzwCompressor& first,
                                                       GifLzwCompressor& continuation);
    struct State;
    std::unique_ptr<State> state_;
};

// One code stream of both: the codes of `first`, a clear code, then the codes of
// `continuation`, so the two halves of a picture can be compressed side by side. Decoders start
// their table afresh at the clear code, as they do when an encoder's table is full. Nothing may be
// added to either afterwards.
std::vector<std::uint8_t> JoinGifLzwStreams(GifLzwCompressor& first,
                                            GifLzwCompressor& continuation);

// Writes the palette indices of row `y` into `indices` (as many as the picture is wide).
using GifRowSource = std::function<void(int y, std::uint8_t* indices)>;

// The code stream of a picture of `size` whose rows come from row sources: each half of the rows
// is made and compressed on a thread of its own (a source from `makeSource` each), and the two
// streams are joined, since compression is most of a GIF's writing time.
std::vector<std::uint8_t> CompressGifRows(cv::Size size,
                                          const std::function<GifRowSource()>& makeSource);

// The code stream of a whole picture of indices (CV_8UC1, row by row).
std::vector<std::uint8_t> CompressGifIndices(const cv::Mat& indices);

}  // namespace lumigrab
