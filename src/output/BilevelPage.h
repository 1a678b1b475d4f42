// One-bit pages: packing grey pixels into bits and storing them as a CCITT Group 4 TIFF
// directory. Shared by the one-bit capture writer and the one-bit pages of multi-page TIFs.
//
// Thread rule: reentrant.
#pragma once

#include "output/TiffFile.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace lumigrab {

// Rows of ceil(width / 8) bytes, leftmost pixel in the most significant bit, a set bit black.
struct BilevelPage {
    int width = 0;  // pixels of the source image
    int height = 0;
    int bytesPerRow = 0;
    std::vector<std::uint8_t> bits;
};

// Below this grey value a pixel is black.
inline constexpr int kBlackBelow = 125;

// The grey form of an 8-bit image: one channel unchanged, three channels with the RGB weighting
// applied to the BGR data (the system's gray conversion).
cv::Mat ToGrey(const cv::Mat& image);

// Packs a grey (or colour, converted with ToGrey) 8-bit image; padding bits are 0 (white).
BilevelPage PackBilevel(const cv::Mat& image);

// Writes `page` as the current directory's image and fields: stored width rounded up to a
// multiple of 8, one strip, Group 4, white is zero, resolution in dots per inch. The caller sets
// any extra fields (page number, subfile type) before and writes the directory after.
bool WriteBilevelStrip(TiffFile& tiff, const BilevelPage& page, double xDpi, double yDpi,
                       std::string& error);

}  // namespace lumigrab
