#include "camera/http/MultipartReader.h"

#include <algorithm>
#include <cstring>

namespace lumigrab {
namespace {

constexpr std::string_view kContentType = "Content-Type:";
constexpr std::string_view kContentLength = "Content-Length";
constexpr std::string_view kHeaderEnd = "\r\n\r\n";

// The Content-Length value of a part header: every digit between the name and the line's end.
// 0 when there is no such line; a value above limit comes back as limit + 1.
std::size_t ContentLength(std::string_view header, std::size_t limit) {
    const std::size_t name = header.find(kContentLength);
    if (name == std::string_view::npos)
        return 0;
    std::size_t value = 0;
    for (std::size_t i = name + kContentLength.size(); i < header.size() && header[i] != '\r';
         ++i) {
        if (header[i] < '0' || header[i] > '9')
            continue;
        value = value * 10 + static_cast<std::size_t>(header[i] - '0');
        if (value > limit)
            return limit + 1;
    }
    return value;
}

}  // namespace

MultipartReader::MultipartReader() : buffer_(kCapacity) {}

void MultipartReader::Reset() {
    Clear();
    pastFirstSeparator_ = false;
}

std::string_view MultipartReader::Held(std::size_t from) const {
    return {reinterpret_cast<const char*>(buffer_.data()) + begin_ + from, Held() - from};
}

void MultipartReader::Feed(const uint8_t* data, std::size_t length, const PartHandler& onPart) {
    // Taken in pieces no larger than a quarter of the buffer, so a piece always fits beside
    // what a part in progress holds.
    constexpr std::size_t kPiece = kCapacity / 4;
    while (length > 0) {
        const std::size_t piece = std::min(length, kPiece);
        if (Held() + piece > kCapacity - 1)
            Clear();  // a part this large can never complete
        Append(data, piece);
        data += piece;
        length -= piece;
        if (!pastFirstSeparator_)
            SkipToFirstSeparator();
        if (pastFirstSeparator_)
            ExtractParts(onPart);
    }
}

void MultipartReader::Append(const uint8_t* data, std::size_t length) {
    if (end_ + length > buffer_.size()) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, Held());
        end_ -= begin_;
        begin_ = 0;
    }
    std::memcpy(buffer_.data() + end_, data, length);
    end_ += length;
}

void MultipartReader::SkipToFirstSeparator() {
    const std::string_view held = Held(0);
    const std::size_t separator = held.find(kSeparator);
    if (separator != std::string_view::npos) {
        begin_ += separator + kSeparator.size();
        pastFirstSeparator_ = true;
        return;
    }
    // Keep only what may be the start of a separator split across receives.
    const std::size_t keep = std::min(held.size(), kSeparator.size() - 1);
    begin_ = end_ - keep;
}

void MultipartReader::ExtractParts(const PartHandler& onPart) {
    while (Held() > 0) {
        const std::string_view held = Held(0);
        const std::size_t type = held.find(kContentType);
        const std::size_t headerEnd =
            type == std::string_view::npos ? type : held.find(kHeaderEnd, type);
        if (headerEnd == std::string_view::npos) {
            // Wait for the rest of the header, but not for ever.
            if (held.size() > kHeaderLimit)
                Clear();
            return;
        }
        const std::size_t bodyStart = headerEnd + kHeaderEnd.size();
        if (bodyStart + kSeparator.size() >= kCapacity - 1) {
            Clear();
            return;
        }
        const std::size_t room = kCapacity - 1 - bodyStart - kSeparator.size();
        const std::size_t length = ContentLength(held.substr(0, headerEnd), room);
        if (length == 0 || length > room) {
            Clear();
            return;
        }
        const std::size_t partEnd = bodyStart + length + kSeparator.size();
        if (held.size() < partEnd)
            return;  // the rest of the part comes with the next receives
        if (held.substr(bodyStart + length, kSeparator.size()) != kSeparator) {
            Clear();
            return;
        }
        onPart(buffer_.data() + begin_ + bodyStart, length);
        begin_ += partEnd;
    }
    Clear();  // nothing held: start at the front again
}

}  // namespace lumigrab
