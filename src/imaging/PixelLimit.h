// The largest picture the station reads, writes or asks a camera for. Every real input of a
// document station fits: a 600 dpi A3 scan has about 70 megapixels. Inputs are checked against
// it from their header before any pixel is decoded, camera sizes from the settings are held to
// it, and what the program composes itself (a merge of two pages) is kept under it, so every
// file the program writes can be read back by it.
#pragma once

#include <cstdint>

namespace lumigrab {

inline constexpr std::int64_t kMaxImagePixels = 100'000'000;

// JPEG stores each side in 16 bits; no side the station handles is longer.
inline constexpr int kMaxImageSide = 65'500;

inline constexpr bool WithinPixelLimit(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

}  // namespace lumigrab
