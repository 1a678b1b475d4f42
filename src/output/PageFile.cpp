/*
 * Reads one page through TiffFile and checks its tags. It rejects anything but a strip-based,
 * one-bit, one-sample grey page, and it bounds the size. It then reads scanline by scanline into
 * BilevelPage's packed rows, inverting the rows of MINISBLACK files.
 */
#include "output/PageFile.h"

#include "output/TiffFile.h"

namespace lumigrab {

bool ReadBilevelTiff(const std::filesystem::path& path, BilevelPage& page, std::string& error) {
    TiffFile tiff;
    if (!tiff.Open(path, "r", error))
        return false;
    TIFF* t = tiff.Handle();
    // TIFFGetField leaves a variable unchanged when the tag is absent, so a file without a
    // photometric tag counts as white-is-zero.
    std::uint16_t bits = 0, samples = 0, photometric = PHOTOMETRIC_MINISWHITE;
    std::uint32_t width = 0, height = 0;
    // TIFFGetFieldDefaulted supplies the TIFF default when the tag is missing, so an absent
    // BitsPerSample or SamplesPerPixel reads as 1.
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
    const bool greyLevels =
        photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
    // This rejection leaves `error` empty, which marks a page that is simply not one-bit rather
    // than one that failed.
    if (bits != 1 || samples != 1 || !greyLevels || TIFFIsTiled(t))
        return false;
    // At most 512 MiB of packed bits: larger sizes come from damaged or hostile headers.
    constexpr std::uint64_t kMaxBytes = std::uint64_t{1} << 29;
    // The 64-bit product avoids overflow. A 100000 x 100000 page needs 12500 x 100000 = 1.25e9
    // bytes, above 536870912, and is refused.
    if (width == 0 || height == 0 || (std::uint64_t{width} + 7) / 8 * height > kMaxBytes) {
        error = "unusable page size";
        return false;
    }
    page.width = static_cast<int>(width);
    page.height = static_cast<int>(height);
    // Rows are padded up to whole bytes: a width of 10 gives 2 bytes per row.
    page.bytesPerRow = static_cast<int>((width + 7) / 8);
    page.bits.assign(static_cast<std::size_t>(page.bytesPerRow) * height, 0);
    // A white-is-one file has its bits inverted to the set-bit-is-black convention.
    const std::uint8_t flip = photometric == PHOTOMETRIC_MINISBLACK ? 0xFF : 0x00;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = page.bits.data() + static_cast<std::size_t>(y) * page.bytesPerRow;
        // For one bit and one sample, libtiff's scanline size equals bytesPerRow, so each row fits
        // its slice of the buffer exactly.
        if (TIFFReadScanline(t, row, y, 0) < 0) {
            error = tiff.LastError("cannot read the page");
            return false;
        }
        for (int i = 0; i < page.bytesPerRow; ++i)
            row[i] ^= flip;
    }
    return true;
}

}  // namespace lumigrab
