/*
 * Converts YUY2 to BGR with fixed-point BT.601 arithmetic: each four-byte group Y0 U Y1 V yields
 * two pixels that share its U and V.
 */
#include "camera/frame/Yuy2Conversion.h"

#include <algorithm>
#include <limits>

namespace lumigrab {

namespace {

inline uint8_t Clamp(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// Writes one pixel from its luma and the chroma terms shared by its pair.
inline void WritePixel(int y, int d, int e, uint8_t* bgr) {
    // The + 128 rounds the later >> 8: for Y = 235 with neutral chroma, c = 298 * 219 + 128 =
    // 65390, and 65390 >> 8 = 255.
    const int c = 298 * (y - 16) + 128;
    bgr[0] = Clamp((c + 516 * d) >> 8);
    bgr[1] = Clamp((c - 100 * d - 208 * e) >> 8);
    bgr[2] = Clamp((c + 409 * e) >> 8);
}

bool ValidGeometry(size_t length, int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The bound keeps pixels * 3, the BGR output size, within size_t, and the exact length check
    // rejects both short and padded buffers.
    return pixels <= std::numeric_limits<size_t>::max() / 3 && length == pixels * 2;
}

}  // namespace

bool ConvertYuy2ToBgr(const uint8_t* yuy2, size_t length, int width, int height, uint8_t* bgr) {
    if (!yuy2 || !bgr || !ValidGeometry(length, width, height))
        return false;
    const size_t pixels = static_cast<size_t>(width) * height;
    const size_t pairs = pixels / 2;
    for (size_t i = 0; i < pairs; ++i, yuy2 += 4, bgr += 6) {
        const int d = yuy2[1] - 128;
        const int e = yuy2[3] - 128;
        WritePixel(yuy2[0], d, e, bgr);
        WritePixel(yuy2[2], d, e, bgr + 3);
    }
    // After the loop yuy2 points at the last Y and U bytes, so the odd pixel reads only inside the
    // input.
    if (pixels % 2)
        WritePixel(yuy2[0], yuy2[1] - 128, 0, bgr);
    return true;
}

cv::Mat Yuy2ToBgr(const uint8_t* yuy2, size_t length, int width, int height) {
    if (!yuy2 || !ValidGeometry(length, width, height))
        return {};
    cv::Mat bgr(height, width, CV_8UC3);
    ConvertYuy2ToBgr(yuy2, length, width, height, bgr.data);
    return bgr;
}

}  // namespace lumigrab
