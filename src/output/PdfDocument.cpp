#include "output/PdfDocument.h"

#include "imaging/ImageFileReader.h"
#include "imaging/ImageHeader.h"
#include "imaging/InputFile.h"
#include "imaging/JpegMarkers.h"
#include "output/AtomicFile.h"
#include "output/Group4Data.h"
#include "output/JpegEncoder.h"
#include "output/MemoryFile.h"
#include "output/PageFile.h"

#include <algorithm>

namespace lumigrab {
namespace {

// Quality of the JPEG that pages in other formats are re-encoded to.
constexpr int kReencodeQuality = 90;
// The first bytes of a file, which hold the header of every format read but TGA.
constexpr std::uint64_t kHeadBytes = 256 * 1024;
// Embedded JPEG files are kept open until the PDF is written, at most this many.
constexpr int kMaxOpenInputs = 256;

// The colour space of JPEG data with `components` components; empty for counts PDF has none
// for. Four-component (CMYK) JPEGs store their inks inverted, as Adobe's writers do.
std::string JpegColourSpace(int components) {
    switch (components) {
        case 1:
            return "/ColorSpace /DeviceGray";
        case 3:
            return "/ColorSpace /DeviceRGB";
        case 4:
            return "/ColorSpace /DeviceCMYK /Decode [1 0 1 0 1 0 1 0]";
        default:
            return {};
    }
}

// The clockwise turn in degrees that shows a picture of this EXIF orientation upright; -1 for
// the mirrored orientations, which a page cannot show by turning.
int PageRotation(int orientation) {
    switch (orientation) {
        case 1:
            return 0;
        case 3:
            return 180;
        case 6:
            return 90;
        case 8:
            return 270;
        default:
            return -1;
    }
}

// Whether PDF's DCT filter takes this JPEG data as it is (8-bit samples, Huffman coding, a
// colour space PDF has) and the page can show it upright as the other commands see it.
bool IsEmbeddable(const JpegLayout& layout) {
    return layout.precision == 8 && layout.frameMarker <= 0xC2 &&
           !JpegColourSpace(layout.components).empty() && PageRotation(layout.orientation) >= 0;
}

void DescribeJpeg(const JpegLayout& layout, PdfPageImage& page) {
    page.width = layout.width;
    page.height = layout.height;
    page.rotation = PageRotation(layout.orientation);
    page.entries = JpegColourSpace(layout.components) + " /BitsPerComponent 8 /Filter /DCTDecode";
}

bool ReencodeAsJpeg(std::span<const std::uint8_t> data, PdfPageImage& page, std::string& error) {
    const cv::Mat image = DecodeImageData(data, ImageChannels::Own, error);
    if (image.empty())
        return false;
    const JpegEncoder encoder(kReencodeQuality, 96, 96);
    if (!encoder.Supports(image)) {
        error = "image too large to re-encode";
        return false;
    }
    MemoryFile memory;
    JpegLayout layout;
    if (!memory.Create(error) || !encoder.Encode(image, memory.Fd(), error) ||
        !memory.ReadAll(page.data, error) || !ScanJpegMarkers(page.data, layout, error))
        return false;
    DescribeJpeg(layout, page);
    return true;
}

// Whether JPEG data whose first bytes `head` gave `layout` runs to its end-of-image marker.
// Usually the file simply ends with it; otherwise (data after the marker) the whole file is
// walked.
bool IsCompleteJpeg(const InputFile& input, const std::vector<std::uint8_t>& head,
                    const JpegLayout& layout, std::string& error) {
    if (layout.complete)
        return true;
    if (head.size() == input.Size())
        return false;
    std::vector<std::uint8_t> bytes;
    if (!input.Read(input.Size() - 2, 2, bytes, error))
        return false;
    if (bytes[0] == 0xFF && bytes[1] == 0xD9)
        return true;
    JpegLayout whole;
    return input.Read(0, input.Size(), bytes, error) && ScanJpegMarkers(bytes, whole, error) &&
           whole.complete;
}

// One-bit TIFF pages stay one-bit: CCITT Group 4, as compact as the TIFF itself. False with an
// empty `error` when the TIFF is not one-bit.
bool LoadBilevelPage(const std::filesystem::path& file, PdfPageImage& page, std::string& error) {
    BilevelPage bits;
    if (!ReadBilevelTiff(file, bits, error) || !EncodeGroup4(bits, page.data, error))
        return false;
    page.width = bits.bytesPerRow * 8;
    page.height = bits.height;
    // The coded runs mark set bits black; with BlackIs1 left false the decoder emits 0, black
    // in DeviceGray, for them.
    page.entries =
        "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode "
        "/DecodeParms << /K -1 /Columns " +
        std::to_string(page.width) + " /Rows " + std::to_string(page.height) + " >>";
    return true;
}

}  // namespace

PdfPageSize PageSizeForImage(int width, int height) {
    const double longer = std::max(width, height);
    const double scale = longer > kMaxPdfPageSide ? kMaxPdfPageSide / longer : 1.0;
    return {std::max(width * scale, kMinPdfPageSide), std::max(height * scale, kMinPdfPageSide)};
}

bool PdfDocument::AddImagePage(const std::filesystem::path& file, std::string& error) {
    auto input = std::make_unique<InputFile>();
    std::vector<std::uint8_t> head;
    ImageHeader header;
    if (!input->Open(file, error) ||
        !input->Read(0, std::min(input->Size(), kHeadBytes), head, error))
        return false;
    // Every page is held to the pixel limit from its header, embedded or decoded. A header that
    // is not within the first bytes (TGA's footer, JPEG behind large metadata) is looked for in
    // the whole file.
    if (!ReadImageHeader(head, header, error)) {
        if (head.size() == input->Size() || !input->Read(0, input->Size(), head, error))
            return false;
        error.clear();
        if (!ReadImageHeader(head, header, error))
            return false;
    }
    PdfPageImage page;
    if (header.format == ImageFormat::Jpeg) {
        JpegLayout layout;
        if (!ScanJpegMarkers(head, layout, error))
            return false;
        // Embedded as it is, so it is checked as a whole here: data cut short would make a page
        // that viewers show half grey.
        if (!IsCompleteJpeg(*input, head, layout, error)) {
            if (error.empty())
                error = "truncated JPEG data";
            return false;
        }
        if (IsEmbeddable(layout)) {
            // Copied from the file to the PDF when it is written; only a bounded number of
            // files is kept open, later ones are held in memory.
            DescribeJpeg(layout, page);
            if (openInputs_ < kMaxOpenInputs) {
                page.source = std::move(input);
                ++openInputs_;
            } else if (!input->Read(0, input->Size(), page.data, error)) {
                return false;
            }
            pages_.push_back(std::move(page));
            return true;
        }
    } else if (header.format == ImageFormat::Tiff && LoadBilevelPage(file, page, error)) {
        pages_.push_back(std::move(page));
        return true;
    }
    // A TIFF that is not one-bit leaves no error; every other picture is decoded.
    if (!error.empty() ||
        (head.size() < input->Size() && !input->Read(0, input->Size(), head, error)) ||
        !ReencodeAsJpeg(head, page, error))
        return false;
    pages_.push_back(std::move(page));
    return true;
}

bool PdfDocument::Save(const std::filesystem::path& target, std::string& error,
                       ReplacePolicy policy, bool* nameTaken) {
    AtomicFile file(target, policy);
    const auto taken = [&] {
        if (nameTaken)
            *nameTaken = file.NameTaken();
        return false;
    };
    if (!file.Open(&error))
        return taken();
    std::string reason;
    if (!WritePdf(file.Fd(), pages_, reason)) {
        error = DescribeFileError(target, reason);
        return false;
    }
    return file.Commit(&error) || taken();
}

}  // namespace lumigrab
