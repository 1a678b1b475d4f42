/*
 * Packs the image with PackBilevel, opens a TIFF on the given descriptor, marks it as page one of
 * one, writes the Group 4 strip and a single directory, then closes the TIFF.
 */
#include "output/BilevelTifEncoder.h"

#include "output/BilevelPage.h"

namespace lumigrab {

BilevelTifEncoder::BilevelTifEncoder(int xDpi, int yDpi) {
    // Both resolutions fall back together: (300, 0) records 96 x 96, not 300 x 96.
    const bool usable = xDpi >= 1 && yDpi >= 1;
    xDpi_ = usable ? xDpi : 96;
    yDpi_ = usable ? yDpi : 96;
}

bool BilevelTifEncoder::Supports(const cv::Mat& image) const {
    return image.depth() == CV_8U && (image.channels() == 1 || image.channels() == 3);
}

bool BilevelTifEncoder::Encode(const cv::Mat& image, int fd, std::string& error) const {
    const BilevelPage page = PackBilevel(image);
    TiffFile tiff;
    if (!tiff.OpenDescriptor(fd, "w", error))
        return false;
    // Marks the file as a page of a document, as scanners do; one page of one.
    TIFFSetField(tiff.Handle(), TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tiff.Handle(), TIFFTAG_PAGENUMBER, 0, 1);
    if (!WriteBilevelStrip(tiff, page, xDpi_, yDpi_, error))
        return false;
    if (!TIFFWriteDirectory(tiff.Handle())) {
        error = tiff.LastError("cannot write the TIFF directory");
        return false;
    }
    return tiff.Close(error);
}

}  // namespace lumigrab
