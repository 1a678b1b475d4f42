// YUY2 (packed 4:2:2, Y0 U Y1 V) to BGR with the exact integer BT.601 formula of the capture
// devices: C = Y - 16, D = U - 128, E = V - 128;
//   R = (298C + 409E + 128) >> 8, G = (298C - 100D - 208E + 128) >> 8, B = (298C + 516D + 128) >>
//   8,
// each clamped to 0..255. Reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>

namespace lumigrab {

// Converts a width x height YUY2 frame of exactly width x height x 2 bytes into bgr (width x
// height x 3 bytes, no row padding). False, with nothing written, for any other length or a
// side that is not positive. With an odd pixel count the last pixel has no V sample of its own
// and is converted with a neutral V.
bool ConvertYuy2ToBgr(const uint8_t* yuy2, size_t length, int width, int height, uint8_t* bgr);

// The same into a new CV_8UC3 image; empty on failure.
cv::Mat Yuy2ToBgr(const uint8_t* yuy2, size_t length, int width, int height);

}  // namespace lumigrab
