/*
 * Reads and writes the branding file, a run of little-endian blocks: logo picture, link text,
 * splash picture, semicolon-joined text list, owner-line switch, an ignored text, caption and
 * owner line. ReadBrandingFile checks the file's existence, kind and size, loads its bytes and
 * hands them to ParseBranding. ParseBranding reads the blocks in order through one BrandingReader,
 * and every block after the logo may be absent when the bytes end. Any failing block empties the
 * whole record and marks it Damaged with the reader's reason. EncodeBranding writes the same
 * layout, hiding each text behind offsets from a sequence started at the caller's seed.
 */
#include "app/Branding.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <system_error>

namespace lumigrab {
namespace {

// Reads the blocks front to back; every read checks the bytes that are left first.
class BrandingReader {
public:
    explicit BrandingReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool AtEnd() const { return offset_ == bytes_.size(); }
    const std::string& Error() const { return error_; }

    // Four bytes, lowest first, whatever the host's order; the copy into the signed value keeps
    // the bits, so 0xFFFFFFFF reads as -1. offset_ never passes the size, so the subtraction
    // cannot wrap.
    bool ReadInt(std::int32_t& value, const char* what) {
        if (bytes_.size() - offset_ < 4)
            return Fail(std::string("the file ends inside ") + what);
        const std::uint32_t raw =
            std::uint32_t(bytes_[offset_]) | std::uint32_t(bytes_[offset_ + 1]) << 8 |
            std::uint32_t(bytes_[offset_ + 2]) << 16 | std::uint32_t(bytes_[offset_ + 3]) << 24;
        std::memcpy(&value, &raw, sizeof value);
        offset_ += 4;
        return true;
    }

    // The picture's rows after its height and width were read.
    bool ReadRows(int height, int width, cv::Mat& picture, const char* what) {
        // Checking the sides first keeps the stride and the allocation within bounds set by
        // kMaxBrandingSide; a negative side from the file is refused here.
        if (height < 0 || width < 0 || height > kMaxBrandingSide || width > kMaxBrandingSide) {
            std::ostringstream reason;
            reason << what << " has an impossible size " << width << " x " << height;
            return Fail(reason.str());
        }
        // Rows are padded to a multiple of four bytes: width 5 gives 15 bytes of pixels and a
        // stride of 16.
        const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
        // Dividing the bytes left by the stride avoids a product that could overflow; with width 0
        // the stride is 0 and no rows need bytes.
        if (stride != 0 && std::size_t(height) > (bytes_.size() - offset_) / stride) {
            return Fail(std::string("the file ends inside ") + what);
        }
        // A zero side leaves the picture empty, while its rows' bytes, if any, are still skipped
        // below.
        picture.release();
        if (height > 0 && width > 0) {
            picture.create(height, width, CV_8UC3);
            for (int row = 0; row < height; ++row) {
                // Only the pixel bytes of each row are copied; the padding is stepped over.
                std::memcpy(picture.ptr(row), bytes_.data() + offset_ + row * stride,
                            std::size_t(width) * 3);
            }
        }
        offset_ += stride * std::size_t(height);
        return true;
    }

    bool ReadPicture(cv::Mat& picture, const char* what) {
        std::int32_t height = 0;
        std::int32_t width = 0;
        return ReadInt(height, what) && ReadInt(width, what) &&
               ReadRows(height, width, picture, what);
    }

    // A text is its count, then count values a, then count values b; each character is the low
    // byte of b minus a. Example: a 1000 and b 1065 give 65, 'A'.
    bool ReadText(std::string& text, const char* what) {
        std::int32_t count = 0;
        if (!ReadInt(count, what))
            return false;
        // Each character takes eight bytes, so the count is checked against the bytes left divided
        // by eight, without a product that could overflow.
        if (count < 0 || std::size_t(count) > (bytes_.size() - offset_) / 8) {
            std::ostringstream reason;
            reason << what << " claims " << count << " characters, more than the file holds";
            return Fail(reason.str());
        }
        const std::size_t n = std::size_t(count);
        text.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::int32_t a = 0;
            std::int32_t b = 0;
            std::memcpy(&a, bytes_.data() + offset_ + 4 * i, 4);
            std::memcpy(&b, bytes_.data() + offset_ + 4 * (n + i), 4);
            // Unsigned arithmetic: the difference of any two values is defined.
            text[i] = static_cast<char>((std::uint32_t(b) - std::uint32_t(a)) & 0xFFu);
        }
        offset_ += 8 * n;
        return true;
    }

private:
    bool Fail(std::string reason) {
        error_ = std::move(reason);
        return false;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
    std::string error_;
};

// Every separator splits, so "a;;b" gives a, an empty part and b. A trailing ';' gives a trailing
// empty part, and an empty text gives one empty part.
std::vector<std::string> SplitAtSemicolons(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find(';', start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Cuts to kMaxBrandingLineBytes bytes; shorter texts are kept whole.
void KeepLine(std::string& text) {
    if (text.size() > kMaxBrandingLineBytes)
        text.resize(kMaxBrandingLineBytes);
}

// Lowest byte first, the order ReadInt reads.
void PutInt(std::vector<std::uint8_t>& out, std::int32_t value) {
    std::uint32_t raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(raw >> shift));
}

// Height, then width, then each row's pixel bytes padded with zeros to the stride ReadRows
// expects.
void PutPicture(std::vector<std::uint8_t>& out, const cv::Mat& picture) {
    PutInt(out, picture.rows);
    PutInt(out, picture.cols);
    const std::size_t stride = (std::size_t(picture.cols) * 3 + 3) / 4 * 4;
    for (int row = 0; row < picture.rows; ++row) {
        const std::uint8_t* data = picture.ptr(row);
        out.insert(out.end(), data, data + std::size_t(picture.cols) * 3);
        out.insert(out.end(), stride - std::size_t(picture.cols) * 3, 0);
    }
}

// Each character advances the shared state once. Shifting by 17 keeps each offset below 32768, so
// offset plus a byte of 0 to 255 stays a positive int32, and ReadText recovers the byte as the
// difference. The state carries over, so later texts continue the same sequence.
void PutText(std::vector<std::uint8_t>& out, const std::string& text, std::uint32_t& state) {
    PutInt(out, static_cast<std::int32_t>(text.size()));
    std::vector<std::int32_t> offsets;
    for (std::size_t i = 0; i < text.size(); ++i) {
        state = state * 1664525u + 1013904223u;  // a plain linear congruential sequence
        offsets.push_back(static_cast<std::int32_t>(state >> 17));
    }
    for (const std::int32_t a : offsets)
        PutInt(out, a);
    for (std::size_t i = 0; i < text.size(); ++i)
        PutInt(out, offsets[i] + static_cast<std::uint8_t>(text[i]));
}

}  // namespace

BrandingReadResult ParseBranding(std::span<const std::uint8_t> bytes) {
    BrandingReadResult result;
    BrandingRecord& record = result.record;
    BrandingReader reader(bytes);
    // A failed block discards everything read so far: a Damaged result never carries part of a
    // record.
    auto damaged = [&]() {
        result.status = BrandingStatus::Damaged;
        result.reason = reader.Error();
        result.record = {};
        return result;
    };
    if (bytes.empty()) {
        result.status = BrandingStatus::Damaged;
        result.reason = "the file is empty";
        return result;
    }
    if (!reader.ReadPicture(record.logo, "the logo"))
        return damaged();
    // The file may end after any block: the blocks after it are absent.
    std::string text;
    // Each following block is read only while bytes remain. A file that ends between blocks loads
    // with the later fields as a fresh record has them.
    if (!reader.AtEnd() && !reader.ReadText(record.link, "the link"))
        return damaged();
    if (!reader.AtEnd()) {
        std::int32_t height = 0;
        std::int32_t width = 0;
        if (!reader.ReadInt(height, "the splash picture"))
            return damaged();
        // A splash height of 0 is the whole block, as EncodeBranding writes it for no splash; any
        // other height is followed by a width and the rows.
        if (height != 0 && !(reader.ReadInt(width, "the splash picture") &&
                             reader.ReadRows(height, width, record.splash, "the splash picture"))) {
            return damaged();
        }
    }
    if (!reader.AtEnd()) {
        if (!reader.ReadText(text, "the text list"))
            return damaged();
        record.unusedTexts = SplitAtSemicolons(text);
    }
    if (!reader.AtEnd()) {
        std::int32_t slot = 0;
        if (!reader.ReadInt(slot, "the owner-line switch"))
            return damaged();
        const std::uint32_t raw = static_cast<std::uint32_t>(slot);
        // The switch is on when its two low bytes differ. EncodeBranding's 0x0100 has bytes 0x00
        // and 0x01, so it reads as on; 0 reads as off.
        record.showOwnerLine = (raw & 0xFFu) != ((raw >> 8) & 0xFFu);
    }
    // This block is read into the scratch text only to move past it.
    if (!reader.AtEnd() && !reader.ReadText(text, "the ignored text"))
        return damaged();
    if (!reader.AtEnd() && !reader.ReadText(record.caption, "the caption"))
        return damaged();
    if (!reader.AtEnd() && !reader.ReadText(record.ownerLine, "the owner line"))
        return damaged();
    // Only the caption and owner line are cut to the line limit, and only after all blocks are
    // read.
    KeepLine(record.caption);
    KeepLine(record.ownerLine);
    result.status = BrandingStatus::Loaded;
    return result;
}

BrandingReadResult ReadBrandingFile(const std::filesystem::path& file) {
    BrandingReadResult result;
    std::error_code error;
    // A missing file, or one whose status cannot be read, gets a reason, but its status is not set
    // here, unlike the cases marked Damaged.
    const auto status = std::filesystem::status(file, error);
    if (error || !std::filesystem::exists(status)) {
        result.reason = "the file does not exist";
        return result;
    }
    if (!std::filesystem::is_regular_file(status)) {
        result.status = BrandingStatus::Damaged;
        result.reason = "it is not a regular file";
        return result;
    }
    // The largest sensible file: a logo and a splash of the largest side, plus texts.
    const std::uintmax_t limit = 2 * (std::uintmax_t(kMaxBrandingSide) * kMaxBrandingSide * 3 +
                                      std::uintmax_t(kMaxBrandingSide) * 4) +
                                 (1u << 20);
    // The limit allows three bytes a pixel plus four bytes a row for each picture, and 1 MiB for
    // texts. A size that cannot be read does not stop the load; the bytes read then decide.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error && size > limit) {
        result.status = BrandingStatus::Damaged;
        result.reason = "the file is far larger than a logo and a splash picture";
        return result;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        result.reason = "the file cannot be opened";
        return result;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // Only a stream error marks the file Damaged; reaching its end is the normal stop.
    if (in.bad()) {
        result.status = BrandingStatus::Damaged;
        result.reason = "the file cannot be read";
        return result;
    }
    return ParseBranding(bytes);
}

// The seed only chooses the text offsets; ParseBranding reads the same record back whatever the
// seed.
std::vector<std::uint8_t> EncodeBranding(const BrandingRecord& record, std::uint32_t seed) {
    std::vector<std::uint8_t> out;
    std::uint32_t state = seed;
    PutPicture(out, record.logo);
    PutText(out, record.link, state);
    if (record.splash.empty())
        PutInt(out, 0);  // no splash: the block is its height alone
    else
        PutPicture(out, record.splash);
    std::string list;
    for (std::size_t i = 0; i < record.unusedTexts.size(); ++i)
        list += (i ? ";" : "") + record.unusedTexts[i];
    PutText(out, list, state);
    // 0x0100 has differing low bytes, which ParseBranding reads as on.
    PutInt(out, record.showOwnerLine ? 0x0100 : 0);
    // The ignored block is always written, empty, so the caption and owner line keep their places.
    PutText(out, "", state);
    PutText(out, record.caption, state);
    PutText(out, record.ownerLine, state);
    return out;
}

}  // namespace lumigrab
