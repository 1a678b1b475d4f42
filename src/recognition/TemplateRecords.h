// The records of a template file, one after another: each a little-endian header of rows,
// columns and element type (three int32) followed by the elements. The reader reads the file
// through a small window, and a record's elements only when asked, so that a classifier can
// pass over the bulk of a template at load and read it when it needs it.
//
// Every header is checked against the bytes that follow it in the file: a negative shape, an
// unknown element type or more elements than remain end the reading and mark the file
// malformed. The reader does not ask before each read whether the file has changed since it was
// opened; its user asks once, when done (TemplateFile::Unchanged).
//
// Thread rule: a reader is used by one thread; the file must outlive it.
#pragma once

#include "recognition/TemplateFile.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace lumigrab::ocr {

inline constexpr std::size_t kRecordHeaderBytes = 12;

struct RecordShape {
    int rows = 0;
    int cols = 0;
    int type = 0;
    std::size_t bytes = 0;  // of the elements
};

// The shape of the record whose 12-byte header is `header`, when its elements fit in the
// `available` bytes after the header; none otherwise.
std::optional<RecordShape> ParseRecordHeader(const unsigned char* header, long long available);

struct RecordView {
    RecordShape shape;
    std::size_t offset = 0;                   // of the elements in the file
    const unsigned char* elements = nullptr;  // at any byte address; none when skipped

    std::size_t Count() const;
    bool IsText() const;  // one row of unsigned 8-bit elements
    std::string_view Text() const;
    // Element i (row-major) in its own type, read as a double.
    double Value(std::size_t i) const;
};

enum class RecordElements { Read, Skip };

class TemplateRecordReader {
public:
    explicit TemplateRecordReader(const TemplateFile& file) : file_(file) {}

    // The next record, its elements valid until the next call (or only its shape and place);
    // none at the end or once a record is malformed or cannot be read.
    std::optional<RecordView> Next(RecordElements elements = RecordElements::Read);
    // True once a record could not be read although bytes remained.
    bool Malformed() const { return malformed_; }

private:
    // The `count` bytes at `offset`, read through the window; none when they cannot be read.
    const unsigned char* Bytes(std::size_t offset, std::size_t count);

    const TemplateFile& file_;
    std::size_t next_ = 0;  // offset of the next record
    bool malformed_ = false;
    std::vector<unsigned char> window_;
    std::size_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
    // Bytes read ahead when the window moves: learnt from the records read between two skipped
    // ones (a class's small records between two classes' eigenvectors), so that each such run
    // takes one read of the bytes it needs.
    static constexpr std::size_t kMostReadAhead = 2048;  // so that skipped records stay unread
    std::size_t readAhead_ = kMostReadAhead;
    std::size_t runStart_ = 0;  // where the window first moved after the last skip
    bool inRun_ = false;
};

}  // namespace lumigrab::ocr
