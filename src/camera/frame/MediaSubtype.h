// The 16-byte media subtype identifiers that tell what a frame slot holds. The values are the
// ones capture devices and their drivers use, plus one identifier of our own for frames that a
// source has already decoded to top-down BGR.
#pragma once

#include <array>
#include <cstdint>

namespace lumigrab {

struct MediaSubtype {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};

    friend bool operator==(const MediaSubtype&, const MediaSubtype&) = default;
};

// One compressed JPEG frame.
inline constexpr MediaSubtype kSubtypeMJPG{
    0x47504A4D, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// Packed 4:2:2 (Y0 U Y1 V), two bytes per pixel, rows top-down.
inline constexpr MediaSubtype kSubtypeYUY2{
    0x32595559, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// 24-bit BGR, rows bottom-up (bitmap order), no row padding.
inline constexpr MediaSubtype kSubtypeRGB24{
    0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
// 24-bit BGR, rows top-down, no row padding: frames a source decoded itself.
inline constexpr MediaSubtype kSubtypeDecodedBGR{
    0xE436EB7F, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x21, 0xAF, 0x0C, 0xA8, 0x71}};

}  // namespace lumigrab
