// One PDF document built page by page from image files: JPEG files are embedded unchanged (their
// data copied from the file into the PDF by the kernel, not through this program's memory),
// one-bit TIFF pages as CCITT Group 4 images,
// every other picture through a JPEG re-encode. One pixel is one point; pages beyond the
// format's 14,400-point limit are scaled down to fit while the image keeps every pixel.
//
// Thread rule: one instance per document, used by one thread at a time.
#pragma once

#include "output/AtomicFile.h"
#include "output/PdfFileWriter.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace lumigrab {

// The largest page side a PDF viewer must accept, in points.
inline constexpr double kMaxPdfPageSide = 14400.0;
// The smallest page side worth a page, in points.
inline constexpr double kMinPdfPageSide = 3.0;

// Page size in points for an image of `width` x `height` pixels: one pixel is one point, scaled
// down uniformly when a side would exceed the limit, and no side below the minimum.
struct PdfPageSize {
    double width;
    double height;
};
PdfPageSize PageSizeForImage(int width, int height);

class PdfDocument {
public:
    // Adds one page showing the image file `file`, which fills the page. False with the reason
    // (without the file name) when the file cannot be read as an image; no page is added then.
    bool AddImagePage(const std::filesystem::path& file, std::string& error);

    int PageCount() const { return static_cast<int>(pages_.size()); }

    // Writes the document to `target` atomically. False (`error` naming the file and reason)
    // when it cannot be written; nothing appears under `target` then.
    // With ClaimNew an existing file is left alone and `nameTaken` (when given) says so.
    bool Save(const std::filesystem::path& target, std::string& error,
              ReplacePolicy policy = ReplacePolicy::ReplaceRegular, bool* nameTaken = nullptr);

private:
    std::vector<PdfPageImage> pages_;
    int openInputs_ = 0;
};

}  // namespace lumigrab
