/*
 * Writes a complete PDF 1.4 file in one forward pass: header, catalogue and page tree, then for
 * each page its page object, a contents stream and the image XObject, then the cross-reference
 * table and trailer. PdfOutput tracks the file offset of every byte written, so each object's
 * start can be recorded for the table. Object numbers follow from the page index by fixed
 * arithmetic, so the page tree can name pages before they are written.
 */
#include "output/PdfFileWriter.h"

#include "output/ImageEncoder.h"
#include "output/PdfDocument.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lumigrab {
namespace {

// Small pieces gather in a buffer; image data bypasses it and goes to the file directly.
class PdfOutput {
public:
    explicit PdfOutput(int fd) : fd_(fd) { buffer_.reserve(kBufferSize); }

    // Bytes already written plus bytes still buffered give the file position of the next byte,
    // which is what the cross-reference table needs.
    std::uint64_t Offset() const { return offset_ + buffer_.size(); }

    // Flushes only once the buffer reaches 1 MiB, so the many small dictionaries cost few writes.
    // A failed flush returns false, with the reason in Error().
    bool Put(const std::string& text) {
        buffer_ += text;
        return buffer_.size() < kBufferSize || Flush();
    }

    bool PutData(const std::vector<std::uint8_t>& data) {
        if (!Flush() || !WriteAllBytes(fd_, data.data(), data.size(), error_))
            return false;
        offset_ += data.size();
        return true;
    }

    // The whole content of `source`, copied file to file by the kernel where it can.
    bool PutFile(const InputFile& source) {
        if (!Flush())
            return false;
        // copy_file_range advances `from` itself, so the loop resumes where a partial copy
        // stopped. The null output offset makes it write at fd_'s own position, after the flushed
        // text.
        loff_t from = 0;
        const auto size = static_cast<loff_t>(source.Size());
        while (from < size) {
            const ssize_t copied = ::copy_file_range(source.Fd(), &from, fd_, nullptr,
                                                     static_cast<std::size_t>(size - from), 0);
            if (copied < 0 && errno == EINTR)
                continue;
            // Falls back only before any byte was copied; after a partial copy, switching paths
            // would duplicate data.
            if (copied < 0 && from == 0 && IsCopyUnsupported(errno))
                return PutFileThroughMemory(source);
            if (copied <= 0) {
                // Zero bytes copied before `size` means the source shrank after it was opened, and
                // the /Length already written would no longer match.
                error_ = copied < 0 ? std::strerror(errno) : Changed(source);
                return false;
            }
            offset_ += static_cast<std::uint64_t>(copied);
        }
        return true;
    }

    bool Flush() {
        if (!WriteAllBytes(fd_, buffer_.data(), buffer_.size(), error_))
            return false;
        offset_ += buffer_.size();
        buffer_.clear();
        return true;
    }

    const std::string& Error() const { return error_; }

private:
    // Across file systems on older kernels, or file systems without the call.
    static bool IsCopyUnsupported(int error) {
        return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP;
    }

    static std::string Changed(const InputFile& source) {
        return source.Path().string() + " changed while the PDF was written";
    }

    // Reads in pieces of at most 1 MiB, so memory stays bounded whatever the image size.
    bool PutFileThroughMemory(const InputFile& source) {
        std::vector<std::uint8_t> chunk;
        for (std::uint64_t at = 0; at < source.Size(); at += chunk.size()) {
            const std::uint64_t length = std::min<std::uint64_t>(kBufferSize, source.Size() - at);
            std::string reason;
            if (!source.Read(at, length, chunk, reason)) {
                error_ = Changed(source);
                return false;
            }
            if (!PutData(chunk))
                return false;
        }
        return true;
    }

    static constexpr std::size_t kBufferSize = std::size_t{1} << 20;
    int fd_;
    std::uint64_t offset_ = 0;
    std::string buffer_;
    std::string error_;
};

// The /Length in the dictionary. For a file source it is the size seen at open, and PutFile copies
// no more than that.
std::uint64_t StreamLength(const PdfPageImage& image) {
    return image.source ? image.source->Size() : image.data.size();
}

std::string Rotation(const PdfPageImage& image) {
    return image.rotation ? " /Rotate " + std::to_string(image.rotation) : std::string();
}

// A PDF number: fixed notation (PDF has no exponents), without trailing zeros.
std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string number(text);
    // Example: 612.5 prints as "612.5000", which becomes "612.5"; 14400 prints as "14400.0000",
    // which becomes "14400." and then "14400". The fixed-format '.' stops the stripping before the
    // integer part's zeros.
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.')
        number.pop_back();
    return number;
}

std::string Reference(std::size_t object) {
    return std::to_string(object) + " 0 R";
}

// Objects: 1 the catalogue, 2 the page tree, then per page its page, contents and image.
constexpr std::size_t kCatalogue = 1;
constexpr std::size_t kPageTree = 2;
// Page i owns objects 3+3i (page), 4+3i (contents) and 5+3i (image); for example, page 1 uses 6, 7
// and 8.
std::size_t PageObject(std::size_t page) {
    return 3 + 3 * page;
}

}  // namespace

bool WritePdf(int fd, const std::vector<PdfPageImage>& pages, std::string& error) {
    PdfOutput out(fd);
    // One past the last object, which equals the trailer's /Size because that counts object 0; two
    // pages give 9. Slot 0 of `offsets` stays unused.
    const std::size_t objects = PageObject(pages.size());
    std::vector<std::uint64_t> offsets(objects, 0);
    // The offset is taken before the "N 0 obj" line is put, so the table points at that line.
    auto begin = [&](std::size_t object) {
        offsets[object] = out.Offset();
        return out.Put(std::to_string(object) + " 0 obj\n");
    };
    // The binary comment line tells transfer programs the file is not text.
    bool ok = out.Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    ok = ok && begin(kCatalogue) &&
         out.Put("<< /Type /Catalog /Pages " + Reference(kPageTree) + " >>\nendobj\n");
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            kids += ' ';
        kids += Reference(PageObject(i));
    }
    ok = ok && begin(kPageTree) &&
         out.Put("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                 " >>\nendobj\n");
    // Stops at the first failed write and keeps that write's error.
    for (std::size_t i = 0; ok && i < pages.size(); ++i) {
        const PdfPageImage& image = pages[i];
        const PdfPageSize size = PageSizeForImage(image.width, image.height);
        const std::string width = Number(size.width), height = Number(size.height);
        const std::size_t page = PageObject(i), contents = page + 1, xobject = page + 2;
        // Image space is the unit square, so scaling it by the page size in points makes the image
        // fill the MediaBox.
        const std::string drawing = "q " + width + " 0 0 " + height + " 0 0 cm /Im0 Do Q\n";
        ok = begin(page) &&
             out.Put("<< /Type /Page /Parent " + Reference(kPageTree) + " /MediaBox [0 0 " + width +
                     " " + height + "] /Resources << /XObject << /Im0 " + Reference(xobject) +
                     " >> >> /Contents " + Reference(contents) + Rotation(image) +
                     " >>\nendobj\n") &&
             begin(contents) &&
             out.Put("<< /Length " + std::to_string(drawing.size()) + " >>\nstream\n" + drawing +
                     "endstream\nendobj\n") &&
             begin(xobject) &&
             out.Put("<< /Type /XObject /Subtype /Image /Width " + std::to_string(image.width) +
                     " /Height " + std::to_string(image.height) + " " + image.entries +
                     " /Length " + std::to_string(StreamLength(image)) + " >>\nstream\n") &&
             (image.source ? out.PutFile(*image.source) : out.PutData(image.data)) &&
             out.Put("\nendstream\nendobj\n");
    }
    // The cross-reference table: entries of exactly 20 bytes each.
    const std::uint64_t table = out.Offset();
    ok = ok && out.Put("xref\n0 " + std::to_string(objects) + "\n0000000000 65535 f \n");
    for (std::size_t object = 1; ok && object < objects; ++object) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(offsets[object]));
        ok = out.Put(entry);
    }
    // startxref holds the offset of the "xref" keyword. The final Flush pushes out the buffered
    // tail.
    ok =
        ok &&
        out.Put("trailer\n<< /Size " + std::to_string(objects) + " /Root " + Reference(kCatalogue) +
                " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n") &&
        out.Flush();
    if (!ok)
        error = out.Error();
    return ok;
}

}  // namespace lumigrab
