/*
 * Recognises an image format from the leading bytes of the data, testing the signatures in a fixed
 * order. TGA has no leading signature and is tested last, by the footer at the end of the data, so
 * any leading signature takes precedence. ImageFormatName maps each format to its display name by
 * its position in the enum.
 */
#include "imaging/ImageFormat.h"

#include <algorithm>
#include <array>

namespace lumigrab {
namespace {

// Prefix characters are compared as unsigned bytes so that values such as 0xFF match; data shorter
// than the prefix never matches.
bool StartsWith(std::span<const std::uint8_t> data, std::string_view prefix) {
    return data.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), data.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The third byte must be white space or a comment mark, so text merely starting with "P1" followed
// by a letter is not taken.
bool IsPnm(std::span<const std::uint8_t> data) {
    // P1..P6 (bitmap, grey map, pixmap; plain or raw), then white space before the width.
    return data.size() >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6' &&
           (data[2] == ' ' || data[2] == '\t' || data[2] == '\n' || data[2] == '\r' ||
            data[2] == '#');
}

bool HasTgaFooter(std::span<const std::uint8_t> data) {
    // The footer follows at least the 18-byte header.
    if (data.size() < 18 + kTgaFooterSize)
        return false;
    // Only the final 18 bytes, the signature with its terminating zero, are compared.
    const auto tail = data.last(kTgaFooterSignature.size());
    return std::equal(kTgaFooterSignature.begin(), kTgaFooterSignature.end(), tail.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

}  // namespace

std::optional<ImageFormat> SniffImageFormat(std::span<const std::uint8_t> data) {
    using namespace std::string_view_literals;
    // The sv literals keep embedded zero bytes, so "II*\0" compares four bytes rather than
    // stopping at the zero.
    if (StartsWith(data, "\xFF\xD8\xFF"sv))
        return ImageFormat::Jpeg;
    if (StartsWith(data, "\x89PNG\r\n\x1A\n"sv))
        return ImageFormat::Png;
    if (StartsWith(data, "II*\0"sv) || StartsWith(data, "MM\0*"sv))
        return ImageFormat::Tiff;
    if (StartsWith(data, "BM"sv))
        return ImageFormat::Bmp;
    if (StartsWith(data, "GIF87a"sv) || StartsWith(data, "GIF89a"sv))
        return ImageFormat::Gif;
    // "WEBP" sits at offset 8, after "RIFF" and the four-byte chunk size.
    if (StartsWith(data, "RIFF"sv) && data.size() >= 12 && StartsWith(data.subspan(8), "WEBP"sv))
        return ImageFormat::WebP;
    if (IsPnm(data))
        return ImageFormat::Pnm;
    if (StartsWith(data, "\x59\xA6\x6A\x95"sv))
        return ImageFormat::SunRaster;
    if (HasTgaFooter(data))
        return ImageFormat::Tga;
    return std::nullopt;
}

std::string_view ImageFormatName(ImageFormat format) {
    // The names must stay in enumerator order, since the index is the enumerator's value, e.g.
    // Pnm, the seventh, gives "PNM".
    static constexpr std::array<std::string_view, 9> kNames = {
        "JPEG", "PNG", "TIFF", "BMP", "GIF", "WebP", "PNM", "Sun raster", "TGA"};
    return kNames[static_cast<std::size_t>(format)];
}

}  // namespace lumigrab
