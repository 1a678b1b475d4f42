// TEA members of CStringAndFilePro: binary data <-> upper-case hexadecimal text.
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "util/StringAndFilePro.h"
#include "util/Tea.h"

namespace lumigrab {
namespace {

// TEA works on 8-byte blocks, and each byte becomes two hex digits, so one block is 16 digits of
// text.
constexpr std::size_t kBlockBytes = 8;
constexpr std::size_t kBlockDigits = 2 * kBlockBytes;

// Accepts digits of either case; any other character gives nullopt, which ends key parsing and
// makes DecryptString fail.
std::optional<unsigned> HexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return std::nullopt;
}

// Up to the first 32 hexadecimal digits of `text`, two per byte, into a key that starts all
// zero; reading stops at the first character that is not a digit, and a lone last digit is
// the value of its byte.
tea::Key ParseKey(const char* text) {
    // Zero-filled, so a short or absent key leaves its remaining bytes zero.
    std::uint8_t bytes[16] = {};
    std::size_t digits = 0;
    for (; text != nullptr && digits < 32; ++digits) {
        const auto value = HexValue(text[digits]);
        if (!value) {
            break;
        }
        std::uint8_t& byte = bytes[digits / 2];
        // An even digit starts a byte and an odd one shifts it in: "A5" gives 0x0A after the first
        // digit, then (0x0A << 4) | 5 = 0xA5. A trailing lone "A" stays 0x0A.
        byte = static_cast<std::uint8_t>(digits % 2 == 0 ? *value : (byte << 4) | *value);
    }
    tea::Key key = {};
    // Each key word takes four consecutive bytes, the first as its lowest: "01020304" gives a
    // first word of 0x04030201.
    for (std::size_t word = 0; word < key.size(); ++word) {
        for (std::size_t b = 0; b < 4; ++b) {
            key[word] |= std::uint32_t{bytes[4 * word + b]} << (8 * b);
        }
    }
    return key;
}

// Packs the 8 bytes into two words in the same low-byte-first order as the key.
tea::Block ReadBlock(const std::uint8_t (&bytes)[kBlockBytes]) {
    tea::Block block = {};
    for (std::size_t b = 0; b < kBlockBytes; ++b) {
        block[b / 4] |= std::uint32_t{bytes[b]} << (8 * (b % 4));
    }
    return block;
}

// Inverse of ReadBlock, so a block read and written back gives the same bytes.
void WriteBlock(const tea::Block& block, std::uint8_t (&bytes)[kBlockBytes]) {
    for (std::size_t b = 0; b < kBlockBytes; ++b) {
        bytes[b] = static_cast<std::uint8_t>(block[b / 4] >> (8 * (b % 4)));
    }
}

}  // namespace

bool CStringAndFilePro::EncryptString(const char* data, std::size_t length, const char* key,
                                      char* out, std::size_t& outLength) {
    // Rounds up to whole blocks: 9 bytes give 2 blocks and 32 digits.
    const std::size_t blocks = length / kBlockBytes + (length % kBlockBytes != 0);
    // The division guard keeps blocks * kBlockDigits from overflowing. Every check comes before
    // any write, so on failure `out` and `outLength` are untouched; null pointers pass only when
    // length is 0.
    if (blocks > std::numeric_limits<std::size_t>::max() / kBlockDigits ||
        outLength < blocks * kBlockDigits || (length > 0 && (data == nullptr || out == nullptr))) {
        return false;
    }
    const tea::Key teaKey = ParseKey(key);
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    for (std::size_t block = 0; block < blocks; ++block) {
        // Zero-initialised, so the bytes past `length` in the last block are the zero padding.
        std::uint8_t bytes[kBlockBytes] = {};
        for (std::size_t b = 0; b < kBlockBytes && block * kBlockBytes + b < length; ++b) {
            bytes[b] = static_cast<std::uint8_t>(data[block * kBlockBytes + b]);
        }
        WriteBlock(tea::Encipher(ReadBlock(bytes), teaKey), bytes);
        // Each block writes exactly 16 digits at its own offset; no terminator follows.
        char* digits = out + block * kBlockDigits;
        for (std::size_t b = 0; b < kBlockBytes; ++b) {
            digits[2 * b] = kHexDigits[bytes[b] >> 4];
            digits[2 * b + 1] = kHexDigits[bytes[b] & 0x0F];
        }
    }
    // `outLength` changes only on success.
    outLength = blocks * kBlockDigits;
    return true;
}

bool CStringAndFilePro::DecryptString(const char* hexData, std::size_t length, const char* key,
                                      char* out, std::size_t& outLength) {
    // Digits beyond a multiple of 16 are ignored: 20 digits give 1 block.
    const std::size_t blocks = length / kBlockDigits;
    if (outLength < blocks * kBlockBytes ||
        (blocks > 0 && (hexData == nullptr || out == nullptr))) {
        return false;
    }
    const tea::Key teaKey = ParseKey(key);
    for (std::size_t block = 0; block < blocks; ++block) {
        std::uint8_t bytes[kBlockBytes] = {};
        const char* digits = hexData + block * kBlockDigits;
        for (std::size_t b = 0; b < kBlockBytes; ++b) {
            const auto high = HexValue(digits[2 * b]);
            const auto low = HexValue(digits[2 * b + 1]);
            // Blocks before the bad one are already in `out`, while `outLength` keeps its old
            // value.
            if (!high || !low) {
                return false;
            }
            bytes[b] = static_cast<std::uint8_t>(*high << 4 | *low);
        }
        WriteBlock(tea::Decipher(ReadBlock(bytes), teaKey), bytes);
        for (std::size_t b = 0; b < kBlockBytes; ++b) {
            out[block * kBlockBytes + b] = static_cast<char>(bytes[b]);
        }
    }
    // The count includes the zero padding added by EncryptString, since the original length is not
    // stored.
    outLength = blocks * kBlockBytes;
    return true;
}

}  // namespace lumigrab
