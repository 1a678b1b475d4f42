// Cuts the JPEG parts out of a camera server's multipart stream, as the bytes arrive in
// receives of any size.
//
// The stream: an HTTP response head, then parts, each one ended by the separator
// "\r\n--boundarydonotcross\r\n". A part is header lines with "Content-Type:" and a
// Content-Length line (every digit up to the line's end counts), "\r\n\r\n", then exactly that
// many body bytes. Everything up to the first separator is skipped.
//
// The reader never holds more than kCapacity bytes. Data it cannot use (no header within
// kHeaderLimit bytes, no or zero Content-Length, a body that could never fit, a body not
// followed by the separator) is dropped by clearing what it holds; it then looks for the next
// header in the bytes that follow, so the stream goes on.
//
// Thread rule: one object per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace lumigrab {

class MultipartReader {
public:
    static constexpr std::size_t kCapacity = 4194304;
    // A header that has not ended within this many bytes is garbage.
    static constexpr std::size_t kHeaderLimit = 65536;
    static constexpr std::string_view kSeparator = "\r\n--boundarydonotcross\r\n";

    // Called with each complete part body; the bytes are valid during the call only.
    using PartHandler = std::function<void(const uint8_t* body, std::size_t length)>;

    MultipartReader();

    // A new connection: the next bytes are a response head again.
    void Reset();

    // Takes the next received bytes and hands every part they complete to onPart.
    void Feed(const uint8_t* data, std::size_t length, const PartHandler& onPart);

    // Bytes held while waiting for the rest of a part.
    std::size_t Held() const { return end_ - begin_; }

private:
    void Append(const uint8_t* data, std::size_t length);
    void SkipToFirstSeparator();
    void ExtractParts(const PartHandler& onPart);
    void Clear() { begin_ = end_ = 0; }
    std::string_view Held(std::size_t from) const;

    std::vector<uint8_t> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool pastFirstSeparator_ = false;
};

}  // namespace lumigrab
