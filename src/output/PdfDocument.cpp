#include "output/PdfDocument.h"

#include "imaging/ImageFileReader.h"
#include "imaging/ImageHeader.h"
#include "imaging/InputFile.h"
#include "imaging/JpegMarkers.h"
#include "output/AtomicFile.h"
#include "output/ImageEncoder.h"
#include "output/JpegEncoder.h"
#include "output/PageFile.h"
#include "output/ScratchFile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace lumigrab {
namespace {

// Quality of the JPEG that pages in other formats are re-encoded to.
constexpr int kReencodeQuality = 90;

}  // namespace

PdfPageSize PageSizeForImage(int width, int height) {
    const double longer = std::max(width, height);
    const double scale = longer > kMaxPdfPageSide ? kMaxPdfPageSide / longer : 1.0;
    return {std::max(width * scale, kMinPdfPageSide), std::max(height * scale, kMinPdfPageSide)};
}

PdfDocument::PdfDocument() {
    doc_ = HPDF_New(&PdfDocument::OnError, this);
    if (!doc_)
        return;
    HPDF_SetPageMode(doc_, HPDF_PAGE_MODE_USE_NONE);
    HPDF_SetCompressionMode(doc_, HPDF_COMP_ALL);
}

PdfDocument::~PdfDocument() {
    if (doc_)
        HPDF_Free(doc_);
}

bool PdfDocument::Valid(std::string& error) const {
    if (!doc_)
        error = "error: cannot create PdfDoc object";
    return doc_ != nullptr;
}

void PdfDocument::OnError(HPDF_STATUS errorNo, HPDF_STATUS detailNo, void* self) {
    char text[64];
    std::snprintf(text, sizeof text, "ERROR: error_no=%04X, detail_no=%u",
                  static_cast<unsigned>(errorNo), static_cast<unsigned>(detailNo));
    static_cast<PdfDocument*>(self)->libraryError_ = text;
}

std::string PdfDocument::TakeError(const char* fallback) {
    std::string error = libraryError_.empty() ? std::string(fallback) : libraryError_;
    libraryError_.clear();
    // libharu refuses every later call on a document with a pending error.
    HPDF_ResetError(doc_);
    return error;
}

HPDF_Image PdfDocument::LoadDecodedImage(std::span<const std::uint8_t> data, std::string& error) {
    const cv::Mat image = DecodeImageData(data, ImageChannels::Own, error);
    if (image.empty())
        return nullptr;
    const JpegEncoder encoder(kReencodeQuality, 96, 96);
    if (!encoder.Supports(image)) {
        error = "image too large to re-encode";
        return nullptr;
    }
    ScratchFile scratch;
    if (!scratch.Create(".jpg", error) || !encoder.Encode(image, scratch.Fd(), error)) {
        return nullptr;
    }
    HPDF_Image loaded = HPDF_LoadJpegImageFromFile(doc_, scratch.Path().c_str());
    if (!loaded)
        error = TakeError("cannot embed the re-encoded page");
    return loaded;
}

HPDF_Image PdfDocument::LoadJpegImage(std::span<const std::uint8_t> data, std::string& error) {
    JpegLayout layout;
    if (!ScanJpegMarkers(data, layout, error))
        return nullptr;
    // Embedded as it is, so it is checked as a whole here: data cut short would make a page
    // that viewers show half grey.
    if (!layout.complete) {
        error = "truncated JPEG data";
        return nullptr;
    }
    // Embedded byte for byte: no generation loss, and no decoding work.
    if (HPDF_Image image =
            HPDF_LoadJpegImageFromMem(doc_, data.data(), static_cast<HPDF_UINT>(data.size())))
        return image;
    // A JPEG variant the embedder does not take may still decode.
    const std::string embedError = TakeError("cannot embed the JPEG data");
    HPDF_Image image = LoadDecodedImage(data, error);
    if (!image)
        error = embedError;
    return image;
}

HPDF_Image PdfDocument::LoadPageImage(const std::filesystem::path& file, std::string& error) {
    std::vector<std::uint8_t> data;
    ImageHeader header;
    // Every page is held to the pixel limit from its header, embedded or decoded.
    if (!ReadInputFile(file, data, error) || !ReadImageHeader(data, header, error))
        return nullptr;
    if (header.format == ImageFormat::Jpeg)
        return LoadJpegImage(data, error);
    if (header.format == ImageFormat::Tiff) {
        BilevelPage page;
        if (ReadBilevelTiff(file, page, error)) {
            // Stored CCITT-compressed by the library, as compact as the TIFF itself. The
            // coded runs mark set bits black; BlackIs1 false then makes the decoder emit 0,
            // black in DeviceGray, for them.
            HPDF_Image image = HPDF_Image_LoadRaw1BitImageFromMem(
                doc_, page.bits.data(), static_cast<HPDF_UINT>(page.width),
                static_cast<HPDF_UINT>(page.height), static_cast<HPDF_UINT>(page.bytesPerRow),
                HPDF_FALSE, HPDF_TRUE);
            if (!image)
                error = TakeError("cannot embed the one-bit page");
            return image;
        }
        if (!error.empty())
            return nullptr;
    }
    return LoadDecodedImage(data, error);
}

bool PdfDocument::AddImagePage(const std::filesystem::path& file, std::string& error) {
    HPDF_Image image = LoadPageImage(file, error);
    if (!image)
        return false;
    const PdfPageSize size = PageSizeForImage(static_cast<int>(HPDF_Image_GetWidth(image)),
                                              static_cast<int>(HPDF_Image_GetHeight(image)));
    HPDF_Page page = HPDF_AddPage(doc_);
    if (!page || HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(size.width)) != HPDF_OK ||
        HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(size.height)) != HPDF_OK ||
        HPDF_Page_DrawImage(page, image, 0, 0, static_cast<HPDF_REAL>(size.width),
                            static_cast<HPDF_REAL>(size.height)) != HPDF_OK) {
        error = TakeError("cannot add the page");
        return false;
    }
    ++pages_;
    return true;
}

bool PdfDocument::Save(const std::filesystem::path& target, std::string& error) {
    AtomicFile file(target);
    if (!file.Open(&error))
        return false;
    // Built in memory and written by us rather than by the library's own file writer, which
    // neither reports why a write failed nor checks the data it flushes when it closes the file.
    if (HPDF_SaveToStream(doc_) != HPDF_OK) {
        error = DescribeFileError(target, TakeError("cannot build the PDF"));
        return false;
    }
    std::vector<HPDF_BYTE> chunk(1 << 16);
    for (;;) {
        HPDF_UINT32 size = static_cast<HPDF_UINT32>(chunk.size());
        const HPDF_STATUS status = HPDF_ReadFromStream(doc_, chunk.data(), &size);
        std::string reason;
        if (size > 0 && !WriteAllBytes(file.Fd(), chunk.data(), size, reason)) {
            error = DescribeFileError(target, reason);
            return false;
        }
        if (status == HPDF_STREAM_EOF)
            break;
        if (status != HPDF_OK) {
            error = DescribeFileError(target, TakeError("cannot build the PDF"));
            return false;
        }
    }
    // The end of the data is reported as an error; it leaves nothing to report.
    TakeError("");
    return file.Commit(&error);
}

}  // namespace lumigrab
