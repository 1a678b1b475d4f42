#include "output/GifLzw.h"

#include <cstring>

namespace lumigrab {
namespace {

constexpr int kClearCode = 1 << kGifLzwMinimumCodeSize;
constexpr int kEndCode = kClearCode + 1;
constexpr int kFirstFreeCode = kClearCode + 2;
constexpr int kMaximumBits = 12;
// The table is started afresh (clear code) before code 4095 would be assigned, as giflib's
// encoder does.
constexpr int kCodeLimit = (1 << kMaximumBits) - 1;

// Strings seen so far, (prefix code, next index) -> code, in an open-addressing table four
// times the 4096 codes so probes stay short. An entry packs the 20-bit key above the 12-bit
// code; 0 is free (no string gets code 0). Starting afresh frees only the entries used.
class CodeTable {
public:
    CodeTable() : entries_(kSize, 0) { used_.reserve(1 << kMaximumBits); }

    // The code of the key's string, or -1; `slot` is where to add it when missing.
    int Find(std::uint32_t key, std::uint32_t& slot) const {
        for (slot = Hash(key);; slot = (slot + 1) & (kSize - 1)) {
            const std::uint32_t entry = entries_[slot];
            if (entry == 0)
                return -1;
            if (entry >> kMaximumBits == key)
                return static_cast<int>(entry & kCodeLimit);
        }
    }

    void Add(std::uint32_t slot, std::uint32_t key, int code) {
        entries_[slot] = key << kMaximumBits | static_cast<std::uint32_t>(code);
        used_.push_back(slot);
    }

    void Clear() {
        for (const std::uint32_t slot : used_)
            entries_[slot] = 0;
        used_.clear();
    }

private:
    static constexpr std::uint32_t kBits = 14;
    static constexpr std::uint32_t kSize = 1u << kBits;
    static std::uint32_t Hash(std::uint32_t key) { return (key * 2654435761u) >> (32 - kBits); }

    std::vector<std::uint32_t> entries_;
    std::vector<std::uint32_t> used_;
};

// Codes packed least significant bit first into a buffer large enough for the worst case.
class CodeWriter {
public:
    explicit CodeWriter(size_t maximumCodes) : bytes_(maximumCodes * kMaximumBits / 8 + 16) {}

    void Put(int code, int bits) {
        pending_ |= static_cast<std::uint64_t>(code) << pendingBits_;
        pendingBits_ += bits;
        if (pendingBits_ >= 32) {
            const auto word = static_cast<std::uint32_t>(pending_);
            std::memcpy(bytes_.data() + size_, &word, sizeof word);  // little-endian order
            size_ += 4;
            pending_ >>= 32;
            pendingBits_ -= 32;
        }
    }

    std::vector<std::uint8_t> Finish() {
        for (; pendingBits_ > 0; pendingBits_ -= 8, pending_ >>= 8)
            bytes_[size_++] = static_cast<std::uint8_t>(pending_);
        bytes_.resize(size_);
        return std::move(bytes_);
    }

private:
    std::vector<std::uint8_t> bytes_;
    size_t size_ = 0;
    std::uint64_t pending_ = 0;
    int pendingBits_ = 0;
};

}  // namespace

std::vector<std::uint8_t> CompressGifIndices(const cv::Mat& indices) {
    if (indices.empty())
        return {};
    const cv::Mat flat = indices.isContinuous() ? indices : indices.clone();
    const std::uint8_t* pixels = flat.ptr<std::uint8_t>();
    const size_t count = flat.total();
    // At most one code per pixel, one clear code per table and the first clear and end codes.
    CodeWriter writer(count + count / (kCodeLimit - kFirstFreeCode) + 3);
    CodeTable table;
    int bits = kGifLzwMinimumCodeSize + 1;
    int nextCode = kFirstFreeCode;
    // Codes widen when the next code to assign no longer fits, checked after each code is
    // written: the decoder adds its entries one code later than the encoder.
    const auto put = [&](int code) {
        writer.Put(code, bits);
        if (nextCode >= (1 << bits) && bits < kMaximumBits)
            ++bits;
    };
    put(kClearCode);
    int current = pixels[0];
    for (size_t i = 1; i < count; ++i) {
        const std::uint32_t key = static_cast<std::uint32_t>(current) << 8 | pixels[i];
        std::uint32_t slot = 0;
        const int known = table.Find(key, slot);
        if (known >= 0) {
            current = known;
            continue;
        }
        put(current);
        current = pixels[i];
        if (nextCode >= kCodeLimit) {
            put(kClearCode);
            table.Clear();
            nextCode = kFirstFreeCode;
            bits = kGifLzwMinimumCodeSize + 1;
        } else {
            table.Add(slot, key, nextCode++);
        }
    }
    put(current);
    put(kEndCode);
    return writer.Finish();
}

}  // namespace lumigrab
