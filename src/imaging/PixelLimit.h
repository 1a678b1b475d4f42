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

// Capture sizes a camera is asked for (Sys.ini, the device catalogue): each side from 16 to
// 16384 pixels and the picture within the pixel limit. Anything else is not a size a document
// camera delivers, and rescaling a frame to it could need gigabytes.
inline constexpr int kMinCaptureSide = 16;
inline constexpr int kMaxCaptureSide = 16'384;

inline constexpr bool IsUsableCaptureSize(std::int64_t width, std::int64_t height) {
    return width >= kMinCaptureSide && height >= kMinCaptureSide && width <= kMaxCaptureSide &&
           height <= kMaxCaptureSide && width * height <= kMaxImagePixels;
}

}  // namespace lumigrab
