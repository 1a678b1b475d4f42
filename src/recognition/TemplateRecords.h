// The records of a template file held in memory: each a little-endian header of rows, columns
// and element type (three int32) followed by the elements. The elements are read where they
// lie, so a loaded template keeps the file's pages instead of a copy of them.
//
// Every header is checked against the bytes that follow it: a negative shape, an unknown
// element type or more elements than remain end the reading and mark the data malformed.
//
// Thread rule: a reader is used by one thread; the data must outlive the records it gives.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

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
    const unsigned char* elements = nullptr;  // at any byte address

    std::size_t Count() const;
    bool IsText() const;  // one row of unsigned 8-bit elements
    std::string_view Text() const;
    // Element i (row-major) in its own type, read as a double.
    double Value(std::size_t i) const;
};

class TemplateRecordReader {
public:
    TemplateRecordReader(const unsigned char* data, std::size_t size)
        : next_(data), remaining_(size) {}

    // The next record; none at the end or once a record is malformed.
    std::optional<RecordView> Next();
    // True once a record could not be read although bytes remained.
    bool Malformed() const { return malformed_; }

private:
    const unsigned char* next_;
    std::size_t remaining_;
    bool malformed_ = false;
};

}  // namespace lumigrab::ocr
