/*
 * Decodes and encodes base64 through one 256-entry lookup table built at compile time from the
 * standard alphabet; decoding gathers six bits per accepted character and emits three bytes for
 * every four characters.
 */
#include "camera/http/Base64.h"

#include <array>

namespace lumigrab {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kSkip = -1;

constexpr std::array<int, 256> MakeTable() {
    std::array<int, 256> table{};
    table.fill(kSkip);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    // '=' maps to zero, so it counts as a character and fills its group with zero bits instead of
    // ending the input.
    table['='] = 0;
    return table;
}

constexpr std::array<int, 256> kTable = MakeTable();

}  // namespace

std::vector<uint8_t> DecodeBase64(std::string_view text) {
    std::vector<uint8_t> bytes;
    // Each four characters yield three bytes; skipped characters only make this reservation larger
    // than needed.
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const int value = kTable[static_cast<unsigned char>(c)];
        if (value == kSkip)
            continue;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            bytes.push_back(static_cast<uint8_t>(bits >> 16));
            bytes.push_back(static_cast<uint8_t>(bits >> 8));
            bytes.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // Two characters carry one byte, three carry two.
    if (count >= 2) {
        // Left-aligns the partial group: "TQ" gives bits 19 << 6 | 16 = 0x4D0, which the shift by
        // 12 turns into 0x4D0000, one byte 0x4D.
        bits <<= 6 * (4 - count);
        bytes.push_back(static_cast<uint8_t>(bits >> 16));
        if (count == 3)
            bytes.push_back(static_cast<uint8_t>(bits >> 8));
    }
    return bytes;
}

std::string EncodeBase64(const uint8_t* data, std::size_t length) {
    std::string text;
    // Every started three-byte group becomes four characters, so 4 bytes reserve 8.
    text.reserve((length + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const std::uint32_t bits =
            (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            text.push_back(kAlphabet[(bits >> shift) & 63]);
    }
    if (const std::size_t rest = length - i; rest > 0) {
        std::uint32_t bits = std::uint32_t{data[i]} << 16;
        if (rest == 2)
            bits |= std::uint32_t{data[i + 1]} << 8;
        text.push_back(kAlphabet[(bits >> 18) & 63]);
        text.push_back(kAlphabet[(bits >> 12) & 63]);
        // One leftover byte gives two characters and two '='; a single 0x4D encodes as "TQ==".
        text.push_back(rest == 2 ? kAlphabet[(bits >> 6) & 63] : '=');
        text.push_back('=');
    }
    return text;
}

}  // namespace lumigrab
