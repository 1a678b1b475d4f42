// libharu adapter: one PDF document built page by page. Every libharu error goes through the
// document's error handler, which records it (the library never aborts the process and never
// jumps out of C++ code); the call that failed reports it and the document stays usable.
//
// Thread rule: one instance per document, used by one thread at a time.
#pragma once

#include <hpdf.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace lumigrab {

// The largest page side a PDF viewer must accept, in points.
inline constexpr double kMaxPdfPageSide = 14400.0;
// The smallest page side libharu accepts, in points.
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
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // False when libharu could not create the document; `error` then holds the reason.
    bool Valid(std::string& error) const;

    // Adds one page showing the image file `file`, which fills the page. False with the reason
    // (without the file name) when the file cannot be read as an image; no page is added then.
    bool AddImagePage(const std::filesystem::path& file, std::string& error);

    int PageCount() const { return pages_; }

    // Writes the document to `target` atomically. False (`error` naming the file and reason)
    // when it cannot be written; nothing appears under `target` then.
    bool Save(const std::filesystem::path& target, std::string& error);

private:
    static void OnError(HPDF_STATUS errorNo, HPDF_STATUS detailNo, void* self);
    // The recorded library error since the last call, cleared for the next operation.
    std::string TakeError(const char* fallback);
    HPDF_Image LoadPageImage(const std::filesystem::path& file, std::string& error);
    HPDF_Image LoadJpegImage(std::span<const std::uint8_t> data, std::string& error);
    HPDF_Image LoadDecodedImage(std::span<const std::uint8_t> data, std::string& error);

    HPDF_Doc doc_ = nullptr;
    std::string libraryError_;
    int pages_ = 0;
};

}  // namespace lumigrab
