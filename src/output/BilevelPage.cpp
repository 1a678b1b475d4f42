/*
 * Converts an 8-bit image to grey, thresholds each pixel into a packed one-bit page, and writes
 * that page as a single Group 4 strip into the current directory of an open TiffFile. PackBilevel
 * calls ToGrey first; WriteBilevelStrip only sets the image fields and writes the strip, leaving
 * extra fields and the directory write to the caller.
 */
#include "output/BilevelPage.h"

#include <opencv2/imgproc.hpp>

namespace lumigrab {

cv::Mat ToGrey(const cv::Mat& image) {
    // One-channel input is returned unchanged, with no conversion.
    if (image.channels() == 1)
        return image;
    cv::Mat grey;
    // The system's gray conversion deliberately applies the RGB weights to BGR data.
    cv::cvtColor(image, grey, image.channels() == 4 ? cv::COLOR_RGBA2GRAY : cv::COLOR_RGB2GRAY);
    return grey;
}

BilevelPage PackBilevel(const cv::Mat& image) {
    const cv::Mat grey = ToGrey(image);
    BilevelPage page;
    page.width = grey.cols;
    page.height = grey.rows;
    // Rows are rounded up to whole bytes: a 10-pixel row takes (10 + 7) / 8 = 2 bytes, its last 6
    // bits staying 0 (white).
    page.bytesPerRow = (grey.cols + 7) / 8;
    page.bits.assign(static_cast<std::size_t>(page.bytesPerRow) * grey.rows, 0);
    for (int y = 0; y < grey.rows; ++y) {
        const std::uint8_t* in = grey.ptr<std::uint8_t>(y);
        std::uint8_t* out = page.bits.data() + static_cast<std::size_t>(y) * page.bytesPerRow;
        for (int x = 0; x < grey.cols; ++x) {
            // x >> 3 picks the byte and x & 7 the bit from the most significant end: pixel 10 sets
            // bit 0x20 of byte 1.
            if (in[x] < kBlackBelow)
                out[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
        }
    }
    return page;
}

bool WriteBilevelStrip(TiffFile& tiff, const BilevelPage& page, double xDpi, double yDpi,
                       std::string& error) {
    TIFF* t = tiff.Handle();
    // The stored width is bytesPerRow * 8, so padding columns appear as white pixels: a 10-pixel
    // page is stored 16 wide.
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(page.bytesPerRow * 8));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(page.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(page.height));
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, xDpi);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, yDpi);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    const tmsize_t size = static_cast<tmsize_t>(page.bits.size());
    // The whole page goes out as strip 0; writing fewer bytes than the page holds counts as
    // failure.
    if (TIFFWriteEncodedStrip(t, 0, const_cast<std::uint8_t*>(page.bits.data()), size) != size) {
        error = tiff.LastError("cannot write the page");
        return false;
    }
    return true;
}

}  // namespace lumigrab
