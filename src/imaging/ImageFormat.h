// The image formats the station reads, recognised by their content (signature), never by the
// file name and never by handing unknown bytes to every decoder OpenCV carries.
//
// Thread rule: reentrant.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lumigrab {

enum class ImageFormat { Jpeg, Png, Tiff, Bmp, Gif, WebP, Pnm, SunRaster, Tga };

// TGA has no signature at its start; version 2.0 files end in this footer text (with its
// terminating zero), which our TGA writer puts there.
inline constexpr std::string_view kTgaFooterSignature{"TRUEVISION-XFILE.\0", 18};
// The footer: extension area offset, developer directory offset, then the signature.
inline constexpr std::size_t kTgaFooterSize = 8 + kTgaFooterSignature.size();

// The format whose signature `data` carries; nothing for any other content.
std::optional<ImageFormat> SniffImageFormat(std::span<const std::uint8_t> data);

// The name users know the format by ("JPEG", "PNG", ...).
std::string_view ImageFormatName(ImageFormat format);

}  // namespace lumigrab
