// Serialises image pages as a PDF file: one page per image, the image filling the page. The
// image data goes from the caller's buffers to the file as it is, in large writes, without
// being copied through a PDF library.
//
// Thread rule: reentrant.
#pragma once

#include "imaging/InputFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumigrab {

// One page's image as PDF stores it.
struct PdfPageImage {
    int width = 0;  // pixels
    int height = 0;
    int rotation = 0;  // the page's clockwise turn in degrees for showing it (0, 90, 180, 270)
    // The image dictionary's entries besides /Type, /Subtype, /Width, /Height and /Length,
    // e.g. "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode".
    std::string entries;
    // The stream, already encoded as the filter says: these bytes, or when `source` is set the
    // whole content of that open file, copied inside the kernel when the PDF is written.
    std::vector<std::uint8_t> data;
    std::unique_ptr<InputFile> source;
};

// Writes the whole PDF to `fd`. False with the reason when a write fails or a source file
// changed size since it was opened.
bool WritePdf(int fd, const std::vector<PdfPageImage>& pages, std::string& error);

}  // namespace lumigrab
