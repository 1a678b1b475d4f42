/*
 * Reads a picture's width and height straight from its format's header fields, without decoding
 * any pixel. ReadImageHeader sniffs the format and calls SizeOf, which dispatches to a per-format
 * reader. It then rejects sides that are zero or negative and pictures beyond the pixel limit, and
 * only then fills the ImageHeader. A reader returning false means a damaged header;
 * ReadImageHeader supplies a generic reason unless the JPEG marker scan already gave one. Little
 * and Big assemble multi-byte fields; their callers must keep the bytes in range.
 */
#include "imaging/ImageHeader.h"

#include "imaging/JpegMarkers.h"
#include "imaging/PixelLimit.h"

#include <cstdlib>

namespace lumigrab {
namespace {

// Least significant byte first, built from the last byte back, e.g. 34 12 gives 0x1234.
std::int64_t Little(std::span<const std::uint8_t> d, std::size_t at, int bytes) {
    std::int64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | d[at + i];
    return value;
}

// Most significant byte first, e.g. 12 34 gives 0x1234.
std::int64_t Big(std::span<const std::uint8_t> d, std::size_t at, int bytes) {
    std::int64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | d[at + i];
    return value;
}

// 64-bit sides hold unsigned 32-bit header fields without turning negative.
struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;
    int orientation = 1;
};

// ImageWidth (256) and ImageLength (257) of the first directory.
bool TiffSize(std::span<const std::uint8_t> d, Size& size) {
    const bool little = d[0] == 'I';
    auto read = [&](std::size_t at, int bytes) {
        return little ? Little(d, at, bytes) : Big(d, at, bytes);
    };
    if (d.size() < 8)
        return false;
    const std::int64_t ifd = read(4, 4);
    // Ensures the two-byte entry count lies inside the data.
    if (ifd + 2 > static_cast<std::int64_t>(d.size()))
        return false;
    const std::int64_t entries = read(ifd, 2);
    for (std::int64_t i = 0; i < entries; ++i) {
        // Entries are 12 bytes each after the count, e.g. a directory at 8 puts entry 0 at 10 and
        // entry 1 at 22.
        const std::size_t entry = ifd + 2 + i * 12;
        if (entry + 12 > d.size())
            return false;
        const std::int64_t tag = read(entry, 2);
        const std::int64_t type = read(entry + 2, 2);
        // Any other value type yields 0, which fails the check at the end.
        if (tag != 256 && tag != 257)
            continue;
        // SHORT (3) or LONG (4), a single value stored in the entry itself.
        const std::int64_t value = type == 3   ? read(entry + 8, 2)
                                   : type == 4 ? read(entry + 8, 4)
                                               : 0;
        (tag == 256 ? size.width : size.height) = value;
    }
    // A directory lacking either tag fails here and is reported as a damaged TIFF header.
    return size.width > 0 && size.height > 0;
}

bool BmpSize(std::span<const std::uint8_t> d, Size& size) {
    if (d.size() < 26)
        return false;
    // The header size at offset 14 tells the layouts apart; 12 means 16-bit sides at 18 and 20.
    if (Little(d, 14, 4) == 12) {  // OS/2 core header: 16-bit sides
        size = {Little(d, 18, 2), Little(d, 20, 2)};
        return true;
    }
    const auto width = static_cast<std::int32_t>(Little(d, 18, 4));
    const auto height = static_cast<std::int32_t>(Little(d, 22, 4));  // negative: top-down rows
    // The height's magnitude is taken in 64 bits, with INT32_MIN mapped to 2^31 explicitly. A
    // negative width is kept and later refused as a picture without pixels.
    size = {width, height == INT32_MIN ? std::int64_t{1} << 31 : std::abs(std::int64_t{height})};
    return true;
}

bool WebPSize(std::span<const std::uint8_t> d, Size& size) {
    if (d.size() < 30)
        return false;
    // The first chunk's four-character type follows "RIFF", the size and "WEBP".
    const std::string_view chunk(reinterpret_cast<const char*>(&d[12]), 4);
    if (chunk == "VP8X") {  // extended: 24-bit canvas sides minus one
        // Each side is stored minus one, e.g. FF 03 00 reads 1023 and gives 1024.
        size = {Little(d, 24, 3) + 1, Little(d, 27, 3) + 1};
        return true;
    }
    if (chunk == "VP8L") {  // lossless: signature 0x2F, then two 14-bit sides minus one
        if (d[20] != 0x2F)
            return false;
        const std::int64_t bits = Little(d, 21, 4);
        // Width minus one is in bits 0..13 and height minus one in bits 14..27, e.g. 640 x 480 is
        // stored as 639 | 479 << 14.
        size = {(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
        return true;
    }
    if (chunk == "VP8 ") {  // lossy: frame tag, start code, then two 14-bit sides
        if (d[23] != 0x9D || d[24] != 0x01 || d[25] != 0x2A)
            return false;
        // Only the low 14 bits of each 16-bit field are the side.
        size = {Little(d, 26, 2) & 0x3FFF, Little(d, 28, 2) & 0x3FFF};
        return true;
    }
    return false;
}

// Width and height after the magic number, separated by white space and "#" comment lines.
bool PnmSize(std::span<const std::uint8_t> d, Size& size) {
    // Parsing starts after "P" and its digit.
    std::size_t at = 2;
    std::int64_t values[2] = {0, 0};
    for (std::int64_t& value : values) {
        while (at < d.size()) {
            if (d[at] == '#') {
                while (at < d.size() && d[at] != '\n' && d[at] != '\r')
                    ++at;
            } else if (d[at] == ' ' || d[at] == '\t' || d[at] == '\n' || d[at] == '\r' ||
                       d[at] == '\v' || d[at] == '\f') {
                ++at;
            } else {
                break;
            }
        }
        const std::size_t start = at;
        // At most 10 digits keep the value below 10^10, well inside 64 bits.
        while (at < d.size() && d[at] >= '0' && d[at] <= '9' && at - start < 10)
            value = value * 10 + (d[at++] - '0');
        // No digit where a side belongs, such as at the end of the data, means a damaged header.
        if (at == start)
            return false;
    }
    size = {values[0], values[1]};
    return true;
}

bool SizeOf(ImageFormat format, std::span<const std::uint8_t> d, Size& size, std::string& reason) {
    switch (format) {
        case ImageFormat::Jpeg: {
            JpegLayout layout;
            // The marker scan may set its own reason, which ReadImageHeader keeps.
            if (!ScanJpegMarkers(d, layout, reason))
                return false;
            size = {layout.width, layout.height, layout.orientation};
            return true;
        }
        case ImageFormat::Png:
            // The IHDR chunk comes first: length, "IHDR", width, height.
            if (d.size() < 24 || Big(d, 12, 4) != 0x49484452)
                return false;
            size = {Big(d, 16, 4), Big(d, 20, 4)};
            return true;
        case ImageFormat::Tiff:
            return TiffSize(d, size);
        case ImageFormat::Bmp:
            return BmpSize(d, size);
        case ImageFormat::Gif:
            if (d.size() < 10)
                return false;
            // The logical screen's sides follow the six-byte signature.
            size = {Little(d, 6, 2), Little(d, 8, 2)};
            return true;
        case ImageFormat::WebP:
            return WebPSize(d, size);
        case ImageFormat::Pnm:
            return PnmSize(d, size);
        case ImageFormat::SunRaster:
            if (d.size() < 32)
                return false;
            size = {Big(d, 4, 4), Big(d, 8, 4)};
            return true;
        case ImageFormat::Tga:
            // The footer check in sniffing guarantees at least 44 bytes, so offsets 12..15 exist.
            size = {Little(d, 12, 2), Little(d, 14, 2)};
            return true;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

}  // namespace

std::string PixelLimitReason(std::int64_t width, std::int64_t height) {
    return "picture of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels is larger than the limit of " + std::to_string(kMaxImagePixels) + " pixels (" +
           std::to_string(kMaxImageSide) + " on a side)";
}

bool ReadImageHeader(std::span<const std::uint8_t> data, ImageHeader& header, std::string& reason) {
    const std::optional<ImageFormat> format = SniffImageFormat(data);
    if (!format) {
        // Empty data gets its own reason.
        reason = data.empty() ? "empty file" : "not an image file this program reads";
        return false;
    }
    Size size;
    if (!SizeOf(*format, data, size, reason)) {
        // Only a reason not already set by SizeOf is replaced.
        if (reason.empty())
            reason = "damaged " + std::string(ImageFormatName(*format)) + " header";
        return false;
    }
    // GIF's logical screen may be zero-sized: its first image then sets the size.
    if (size.width == 0 && size.height == 0 && *format == ImageFormat::Gif)
        size = {1, 1};
    // Catches zero sides, negative BMP widths and VP8 sides masked to zero.
    if (size.width <= 0 || size.height <= 0) {
        reason = std::string(ImageFormatName(*format)) + " picture without pixels";
        return false;
    }
    // The limit is tested on the 64-bit sides, before they are narrowed to int below.
    if (!WithinPixelLimit(size.width, size.height)) {
        reason = PixelLimitReason(size.width, size.height);
        return false;
    }
    // The orientation differs from 1 only when the JPEG scan set it.
    header = {*format, static_cast<int>(size.width), static_cast<int>(size.height),
              size.orientation};
    return true;
}

}  // namespace lumigrab
