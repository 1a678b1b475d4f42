/*
 * Reads and writes matrix records through one stdio stream held by CCmmFileOperatorImp. Writing
 * opens with an fopen mode and emits a header, then the elements. Reading opens only regular files
 * and stores the file size in remaining_, which each ReadMatrix lowers by the bytes it consumes. A
 * short or rejected record sets malformed_ and drops remaining_ to 0, so every later read returns
 * none at once. Open must come before reads and writes; Close releases the stream, and the
 * destructor calls it.
 */
#include "recognition/FileOperator.h"

#include "recognition/OcrNames.h"
#include "recognition/TemplateRecords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace lumigrab::ocr {

namespace {

void PutLittleEndianInt(unsigned char* bytes, std::int32_t value) {
    // Going through uint32 keeps the shifts defined for negative values: 258 gives the bytes 02 01
    // 00 00, and -1 gives FF FF FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}

}  // namespace

CCmmFileOperatorImp::~CCmmFileOperatorImp() {
    Close();
}

int CCmmFileOperatorImp::Open(const std::string& path, const char* mode) {
    if (file_ != nullptr || mode == nullptr)
        return 1;
    file_ = std::fopen(path.c_str(), mode);
    // remaining_ is 0 here whatever the mode, so ReadMatrix on a stream opened this way returns
    // none at once.
    remaining_ = 0;
    malformed_ = false;
    return file_ != nullptr ? 0 : 1;
}

int CCmmFileOperatorImp::Open(const std::string& path, bool forWriting) {
    if (forWriting)
        return Open(path, "wb");
    if (file_ != nullptr)
        return 1;
    // The size bounds every record; a device or pipe has none and is refused. Opened without
    // blocking, so that a named pipe with no writer is refused instead of waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return 1;
    struct stat status {};
    // Directories, devices and pipes fail S_ISREG; for a regular file, st_size becomes the budget
    // every record is read against.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return 1;
    }
    // On success the stream owns fd and fclose will close it; only on failure does the descriptor
    // have to be closed by hand.
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
        return 1;
    }
    file_ = file;
    remaining_ = status.st_size;
    malformed_ = false;
    return 0;
}

std::optional<TplMatrix> CCmmFileOperatorImp::ReadMatrix() {
    // Running out of bytes is the normal end of the file and leaves malformed_ unset.
    if (file_ == nullptr || remaining_ <= 0)
        return std::nullopt;
    unsigned char header[kRecordHeaderBytes];
    constexpr auto kHeader = static_cast<long long>(kRecordHeaderBytes);
    if (remaining_ < kHeader || std::fread(header, 1, sizeof header, file_) != sizeof header) {
        malformed_ = true;
        remaining_ = 0;
        return std::nullopt;
    }
    remaining_ -= kHeader;
    // Receives the bytes left after the header, so the shape the record claims can be weighed
    // against what the file still holds.
    const std::optional<RecordShape> shape = ParseRecordHeader(header, remaining_);
    if (!shape) {
        malformed_ = true;
        remaining_ = 0;
        return std::nullopt;
    }
    const auto bytes = static_cast<long long>(shape->bytes);
    TplMatrix matrix(shape->type, shape->rows, shape->cols);
    // A record with no elements skips the read; a short read means the file ended inside the
    // record.
    if (bytes > 0 && std::fread(matrix.Bytes(), 1, static_cast<std::size_t>(bytes), file_) !=
                         static_cast<std::size_t>(bytes)) {
        malformed_ = true;
        remaining_ = 0;
        return std::nullopt;
    }
    remaining_ -= bytes;
    return matrix;
}

int CCmmFileOperatorImp::WriteMatrix(const TplMatrix& matrix) {
    if (file_ == nullptr || !matrix.Valid())
        return 1;
    unsigned char header[kRecordHeaderBytes];
    PutLittleEndianInt(header, matrix.Rows());
    PutLittleEndianInt(header + 4, matrix.Cols());
    PutLittleEndianInt(header + 8, matrix.Type());
    // The element bytes come from the count times the element size, the same amount a reader
    // consumes after the header.
    const std::size_t bytes = matrix.Count() * TplElementSize(matrix.Type());
    if (std::fwrite(header, 1, sizeof header, file_) != sizeof header)
        return 1;
    if (bytes > 0 && std::fwrite(matrix.Bytes(), 1, bytes, file_) != bytes)
        return 1;
    return 0;
}

void CCmmFileOperatorImp::Close() {
    // malformed_ is not reset here, so Malformed() still reports the last reading after Close.
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
    remaining_ = 0;
}

int CCmmFileOperatorImp::WriteString(std::string_view text) {
    return WriteMatrix(TplMatrix::FromText(text));
}

std::unique_ptr<CFileOperator> CreateFileOperator(std::string_view name) {
    if (EqualsNoCase(name, "Cmm"))
        return std::make_unique<CCmmFileOperatorImp>();
    return nullptr;
}

}  // namespace lumigrab::ocr
