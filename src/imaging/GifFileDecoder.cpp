/*
 * Decodes the first picture of an in-memory GIF through giflib, with a read callback over the byte
 * span. Extension records before the picture are skipped, and the transparent index of a graphics
 * control block is remembered. The picture's descriptor selects the local or global palette, and
 * pixel limits are checked for the picture and then the logical screen. Its rows, in stored or
 * interlaced order, are painted onto a white canvas of screen size, one channel when the palette
 * is all grey. The handle closes the file on every return path.
 */
#include "imaging/GifFileDecoder.h"

#include "imaging/ImageHeader.h"
#include "imaging/PixelLimit.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace lumigrab {
namespace {

constexpr int kGraphicsControl = 0xF9;

struct MemoryInput {
    std::span<const std::uint8_t> data;
    std::size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int wanted) {
    auto* input = static_cast<MemoryInput*>(gif->UserData);
    // A negative request reads nothing; near the end fewer bytes are returned, and at never passes
    // data.size().
    const std::size_t count =
        std::min(static_cast<std::size_t>(std::max(wanted, 0)), input->data.size() - input->at);
    std::memcpy(buffer, input->data.data() + input->at, count);
    input->at += count;
    return static_cast<int>(count);
}

// The close status is dropped, since the handle is released while unwinding a return.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

std::string GifReason(int error) {
    const char* text = GifErrorString(error);
    return std::string("damaged GIF data: ") + (text ? text : "unknown error");
}

// Skips an extension's blocks, noting the transparent colour of a graphics control block.
bool ReadExtension(GifFileType* gif, int& transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
        return false;
    // block[0] is the block length; bit 0 of the packed byte flags transparency, and byte 4 is the
    // index. A later control block without the flag resets it to -1.
    if (code == kGraphicsControl && block && block[0] >= 4)
        transparent = (block[1] & 1) ? block[4] : -1;
    // The remaining sub-blocks must be consumed so the next record type is read at the right
    // place.
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

// The rows of the picture in the order the file stores them: top to bottom, or the four
// passes of an interlaced picture.
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(height);
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    // Example for height 10: pass one gives rows 0 and 8, pass two row 4, pass three rows 2 and 6,
    // pass four rows 1, 3, 5, 7 and 9.
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            rows.push_back(y);
    }
    return rows;
}

bool IsGreyPalette(const ColorMapObject& map) {
    return std::all_of(map.Colors, map.Colors + map.ColorCount,
                       [](const GifColorType& c) { return c.Red == c.Green && c.Green == c.Blue; });
}

}  // namespace

cv::Mat DecodeGif(std::span<const std::uint8_t> data, std::string& reason) {
    MemoryInput input{data};
    int error = 0;
    GifHandle gif(DGifOpen(&input, ReadFromMemory, &error));
    if (!gif) {
        reason = GifReason(error);
        return {};
    }
    int transparent = -1;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    do {
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR ||
            (record == EXTENSION_RECORD_TYPE && !ReadExtension(gif.get(), transparent))) {
            reason = GifReason(gif->Error);
            return {};
        }
    } while (record == EXTENSION_RECORD_TYPE);
    // A terminator reached before any image descriptor ends here.
    if (record != IMAGE_DESC_RECORD_TYPE) {
        reason = "GIF file without a picture";
        return {};
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
        reason = GifReason(gif->Error);
        return {};
    }
    const GifImageDesc& frame = gif->Image;
    // The local palette takes precedence over the global one.
    const ColorMapObject* palette = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!palette || palette->ColorCount <= 0) {
        reason = "GIF picture without colours";
        return {};
    }
    if (!WithinPixelLimit(frame.Width, frame.Height)) {
        reason = PixelLimitReason(frame.Width, frame.Height);
        return {};
    }
    // A zero-sized logical screen takes the picture's own size.
    const int width = gif->SWidth > 0 ? gif->SWidth : frame.Left + frame.Width;
    const int height = gif->SHeight > 0 ? gif->SHeight : frame.Top + frame.Height;
    // Checked separately, because the logical screen may be larger than the picture.
    if (!WithinPixelLimit(width, height)) {
        reason = PixelLimitReason(width, height);
        return {};
    }
    const bool grey = IsGreyPalette(*palette);
    cv::Mat image(height, width, grey ? CV_8UC1 : CV_8UC3, cv::Scalar::all(255));
    // At least one element, so data() is usable for a zero-width picture.
    std::vector<GifPixelType> line(static_cast<std::size_t>(std::max(frame.Width, 1)));
    for (const int y : RowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) {
            reason = GifReason(gif->Error);
            return {};
        }
        const int row = frame.Top + y;
        // The line is still read to keep the decoder in step, then dropped.
        if (row < 0 || row >= height)
            continue;
        for (int x = 0; x < frame.Width; ++x) {
            const int column = frame.Left + x;
            const int index = line[x];
            // Columns outside the screen and transparent pixels keep the white background.
            if (column >= width || index == transparent)
                continue;
            // Indices beyond the palette fall back to colour 0.
            const GifColorType& colour = palette->Colors[index < palette->ColorCount ? index : 0];
            // Red stands for the grey level, as all three components are equal.
            if (grey)
                image.at<std::uint8_t>(row, column) = colour.Red;
            else
                image.at<cv::Vec3b>(row, column) = {colour.Blue, colour.Green, colour.Red};
        }
    }
    return image;
}

}  // namespace lumigrab
