/*
 * Parses the record stream of a template file. ParseRecordHeader checks one header against the
 * bytes that remain. TemplateRecordReader::Next walks the records in order, getting headers and,
 * when asked, elements through Bytes, which serves a reused window and refills it with read-ahead.
 * A skipped record resets the read-ahead to the bytes read since the previous skip. A bad header
 * or failed read sets malformed_ and ends the walk.
 */
#include "recognition/TemplateRecords.h"

#include "recognition/TplMatrix.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace lumigrab::ocr {

namespace {

// The value is assembled byte by byte, so it does not depend on the host's byte order.
std::int32_t LittleEndianInt(const unsigned char* bytes) {
    const std::uint32_t value =
        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return static_cast<std::int32_t>(value);
}

// The element at `bytes` as a value of type T (the host is little-endian like the file).
template <typename T>
double Element(const unsigned char* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return static_cast<double>(value);
}

}  // namespace

std::optional<RecordShape> ParseRecordHeader(const unsigned char* header, long long available) {
    const std::int32_t rows = LittleEndianInt(header);
    const std::int32_t cols = LittleEndianInt(header + 4);
    const std::int32_t type = LittleEndianInt(header + 8);
    const int elementSize = TplElementSize(type);
    // An element size of zero marks a type TplElementSize does not know.
    if (elementSize == 0 || rows < 0 || cols < 0 || available < 0)
        return std::nullopt;
    // Shape first, then the element count against the bytes left (no product can overflow).
    const unsigned long long elements =
        static_cast<unsigned long long>(rows) * static_cast<unsigned long long>(cols);
    // Dividing `available` avoids multiplying by the element size. With 100 bytes left and an
    // element size of 4, 25 elements fit: 5x5 passes, 5x6 fails.
    if (elements > static_cast<unsigned long long>(available) / elementSize)
        return std::nullopt;
    return RecordShape{rows, cols, type, static_cast<std::size_t>(elements) * elementSize};
}

std::size_t RecordView::Count() const {
    return static_cast<std::size_t>(shape.rows) * static_cast<std::size_t>(shape.cols);
}

bool RecordView::IsText() const {
    return shape.type == kTplUInt8 && shape.rows == 1;
}

std::string_view RecordView::Text() const {
    return {reinterpret_cast<const char*>(elements), Count()};
}

// There is no bounds check, so i must be below Count(). Elements may be unaligned, hence the
// memcpy in Element. Any other accepted type is read as a double.
double RecordView::Value(std::size_t i) const {
    const unsigned char* at = elements + i * TplElementSize(shape.type);
    switch (shape.type) {
        case kTplUInt8:
            return *at;
        case kTplInt32:
        case kTplInt32Alt:
            return Element<std::int32_t>(at);
        case kTplFloat32:
            return Element<float>(at);
        default:
            return Element<double>(at);
    }
}

const unsigned char* TemplateRecordReader::Bytes(std::size_t offset, std::size_t count) {
    static constexpr unsigned char kNoBytes = 0;
    // A zero count returns a non-null address, so an empty record still counts as read.
    if (count == 0)
        return &kNoBytes;
    // Served from the window only when every requested byte lies inside it.
    if (offset >= windowStart_ && offset - windowStart_ + count <= windowLength_)
        return window_.data() + (offset - windowStart_);
    // The first window move since the last skip marks where the run starts.
    if (!inRun_) {
        runStart_ = offset;
        inRun_ = true;
    }
    // At least `count` bytes are read, otherwise the read-ahead clipped to the file's end. With
    // read-ahead 2048, size 5000 and offset 4000, a 12-byte header read fetches 1000 bytes.
    const std::size_t length = std::max(count, std::min(readAhead_, file_.Size() - offset));
    if (window_.size() < length)
        window_.resize(length);
    windowStart_ = offset;
    // The window is emptied before the read, so a failed read leaves nothing that a later call
    // could hit.
    windowLength_ = 0;
    if (!file_.ReadAtUnchecked(offset, window_.data(), length))
        return nullptr;
    windowLength_ = length;
    return window_.data();
}

std::optional<RecordView> TemplateRecordReader::Next(RecordElements elements) {
    const std::size_t size = file_.Size();
    // Once malformed_ is set, every later call returns none.
    if (next_ >= size || malformed_)
        return std::nullopt;
    const std::size_t remaining = size - next_;
    // Fewer than 12 bytes left gives no header, which is treated as malformed.
    const unsigned char* header =
        remaining >= kRecordHeaderBytes ? Bytes(next_, kRecordHeaderBytes) : nullptr;
    std::optional<RecordShape> shape;
    if (header)
        shape = ParseRecordHeader(header, static_cast<long long>(remaining - kRecordHeaderBytes));
    RecordView record;
    if (shape) {
        record = RecordView{*shape, next_ + kRecordHeaderBytes, nullptr};
        // A skipped record keeps null elements, but its shape was still checked against the bytes
        // that remain.
        if (elements == RecordElements::Read) {
            record.elements = Bytes(record.offset, shape->bytes);
            if (!record.elements)
                shape.reset();
        }
    }
    if (!shape) {
        malformed_ = true;
        return std::nullopt;
    }
    if (elements == RecordElements::Skip && inRun_) {
        // The run read since the last skip, up to this record's header, is what the next run
        // most likely needs.
        readAhead_ = std::clamp(record.offset - runStart_, kRecordHeaderBytes, kMostReadAhead);
        inRun_ = false;
    }
    // The position moves past the elements whether they were read or skipped.
    next_ = record.offset + shape->bytes;
    return record;
}

}  // namespace lumigrab::ocr
