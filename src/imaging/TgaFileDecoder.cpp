/*
 * Reads the 18-byte little-endian header and finds where the pixels begin, after the image ID and
 * any colour map. It fills a matrix either by a straight copy or by expanding run-length packets
 * through ExpandRuns. The stored rows are then flipped into top-down, left-to-right order as the
 * descriptor byte requires. A four-channel result is cut to three channels, and grey and 24-bit
 * pictures are returned as stored.
 */
#include "imaging/TgaFileDecoder.h"

#include "imaging/ImageFormat.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>

namespace lumigrab {
namespace {

constexpr int kHeaderSize = 18;
constexpr int kTypeTrueColour = 2;
constexpr int kTypeGrey = 3;
// Type 10 is run-length true colour and 11 run-length grey; masking this bit off leaves 2 or 3 for
// the kind checks.
constexpr int kRunLength = 8;  // added to the type for run-length encoded data
constexpr std::uint8_t kRightToLeft = 0x10;
constexpr std::uint8_t kTopToBottom = 0x20;

// Expands run-length packets into `pixels` (count pixels of `bytes` each). Packets may run on
// from one row into the next.
bool ExpandRuns(std::span<const std::uint8_t> data, std::size_t bytes, std::uint8_t* pixels,
                std::size_t count) {
    std::size_t at = 0;
    std::size_t done = 0;
    // Each packet's low seven bits plus one give its pixel count, so 0x83 repeats the one
    // following pixel 4 times and 0x02 copies the 3 pixels that follow. The count is clamped to
    // the pixels still missing, so a last packet that runs past the picture writes nothing beyond
    // `pixels`.
    while (done < count) {
        if (at >= data.size())
            return false;
        const std::uint8_t packet = data[at++];
        const std::size_t length = std::min<std::size_t>((packet & 0x7F) + 1, count - done);
        if (packet & 0x80) {
            if (at + bytes > data.size())
                return false;
            for (std::size_t i = 0; i < length; ++i)
                std::memcpy(pixels + (done + i) * bytes, &data[at], bytes);
            at += bytes;
        } else {
            if (at + length * bytes > data.size())
                return false;
            std::memcpy(pixels + done * bytes, &data[at], length * bytes);
            at += length * bytes;
        }
        done += length;
    }
    return true;
}

}  // namespace

cv::Mat DecodeTga(std::span<const std::uint8_t> data, std::string& reason) {
    if (data.size() < kHeaderSize + kTgaFooterSize) {
        reason = "truncated TGA data";
        return {};
    }
    const int idLength = data[0];
    const int mapType = data[1];
    const int type = data[2];
    // Header fields are little-endian: width bytes 0x80 0x02 give 640.
    const std::size_t mapLength = data[5] | (data[6] << 8);
    const int mapEntryBits = data[7];
    const int width = data[12] | (data[13] << 8);
    const int height = data[14] | (data[15] << 8);
    const int bits = data[16];
    const std::uint8_t descriptor = data[17];
    const int plainType = type & ~kRunLength;
    const bool colour = plainType == kTypeTrueColour && (bits == 24 || bits == 32);
    const bool grey = plainType == kTypeGrey && bits == 8;
    if (!colour && !grey) {
        reason = "a kind of TGA picture this program does not read";
        return {};
    }
    const std::size_t bytes = bits / 8;
    // Pixels follow the header, the image ID and any colour map. With no ID and a 256-entry map of
    // 24-bit entries, start = 18 + 256 x 3 = 786.
    const std::size_t start =
        kHeaderSize + idLength + (mapType == 1 ? mapLength * ((mapEntryBits + 7) / 8) : 0);
    // The footer is cut off the end so it is never read as pixel data.
    const std::size_t end = data.size() - kTgaFooterSize;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    if (start > end) {
        reason = "truncated TGA data";
        return {};
    }
    const std::span<const std::uint8_t> pixels = data.subspan(start, end - start);
    cv::Mat stored(height, width, CV_8UC(static_cast<int>(bytes)));
    if (type & kRunLength) {
        if (!ExpandRuns(pixels, bytes, stored.data, count)) {
            reason = "truncated TGA data";
            return {};
        }
    } else if (pixels.size() < count * bytes) {
        reason = "truncated TGA data";
        return {};
    } else {
        std::memcpy(stored.data, pixels.data(), count * bytes);
    }
    // Rows are stored bottom-up unless the descriptor says otherwise.
    if (!(descriptor & kTopToBottom))
        cv::flip(stored, stored, 0);
    if (descriptor & kRightToLeft)
        cv::flip(stored, stored, 1);
    if (bytes != 4)
        return stored;
    cv::Mat bgr;
    cv::cvtColor(stored, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

}  // namespace lumigrab
