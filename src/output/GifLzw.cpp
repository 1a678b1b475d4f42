#include "output/GifLzw.h"

#include <algorithm>
#include <cstring>
#include <thread>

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

    // The codes written, the last byte filled up with zero bits; `bitCount` tells how many bits
    // hold codes.
    std::vector<std::uint8_t> Finish(size_t* bitCount = nullptr) {
        if (bitCount)
            *bitCount = size_ * 8 + static_cast<size_t>(pendingBits_);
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

struct GifLzwCompressor::State {
    // At most one code per pixel, one clear code per table and the first clear and end codes.
    explicit State(size_t pixelCount)
        : writer(pixelCount + pixelCount / (kCodeLimit - kFirstFreeCode) + 3) {}

    // Codes widen when the next code to assign no longer fits, checked after each code is
    // written: the decoder adds its entries one code later than the encoder.
    void Put(int code) {
        writer.Put(code, bits);
        if (nextCode >= (1 << bits) && bits < kMaximumBits)
            ++bits;
    }

    CodeWriter writer;
    CodeTable table;
    int bits = kGifLzwMinimumCodeSize + 1;
    int nextCode = kFirstFreeCode;
    int current = -1;  // the code of the string read so far; -1 before the first index
};

GifLzwCompressor::GifLzwCompressor(size_t pixelCount, Start start)
    : state_(std::make_unique<State>(pixelCount)) {
    if (start == Start::Stream)
        state_->Put(kClearCode);
}

GifLzwCompressor::~GifLzwCompressor() = default;

void GifLzwCompressor::Add(const std::uint8_t* indices, size_t count) {
    State& s = *state_;
    size_t i = 0;
    if (s.current < 0 && count > 0)
        s.current = indices[i++];
    int current = s.current;
    for (; i < count; ++i) {
        const std::uint32_t key = static_cast<std::uint32_t>(current) << 8 | indices[i];
        std::uint32_t slot = 0;
        const int known = s.table.Find(key, slot);
        if (known >= 0) {
            current = known;
            continue;
        }
        s.Put(current);
        current = indices[i];
        if (s.nextCode >= kCodeLimit) {
            s.Put(kClearCode);
            s.table.Clear();
            s.nextCode = kFirstFreeCode;
            s.bits = kGifLzwMinimumCodeSize + 1;
        } else {
            s.table.Add(slot, key, s.nextCode++);
        }
    }
    s.current = current;
}

std::vector<std::uint8_t> GifLzwCompressor::Finish() {
    if (state_->current >= 0)
        state_->Put(state_->current);
    state_->Put(kEndCode);
    return state_->writer.Finish();
}

std::vector<std::uint8_t> JoinGifLzwStreams(GifLzwCompressor& first,
                                            GifLzwCompressor& continuation) {
    // The clear code goes out at the width the decoder expects after the first's last code.
    GifLzwCompressor::State& head = *first.state_;
    if (head.current >= 0)
        head.Put(head.current);
    head.Put(kClearCode);
    size_t headBits = 0;
    std::vector<std::uint8_t> joined = head.writer.Finish(&headBits);
    const std::vector<std::uint8_t> tail = continuation.Finish();
    const int shift = static_cast<int>(headBits % 8);
    if (shift == 0) {
        joined.insert(joined.end(), tail.begin(), tail.end());
        return joined;
    }
    // The tail's bits follow the head's last partly filled byte.
    const std::uint8_t partial = joined.back();
    joined.pop_back();
    const size_t at = joined.size();
    joined.resize(at + tail.size() + 1);
    joined[at] = static_cast<std::uint8_t>(partial | tail[0] << shift);
    for (size_t i = 1; i < tail.size(); ++i)
        joined[at + i] = static_cast<std::uint8_t>(tail[i] << shift | tail[i - 1] >> (8 - shift));
    joined[at + tail.size()] = static_cast<std::uint8_t>(tail.back() >> (8 - shift));
    return joined;
}

std::vector<std::uint8_t> CompressGifRows(cv::Size size,
                                          const std::function<GifRowSource()>& makeSource) {
    const auto rowPixels = static_cast<size_t>(size.width);
    const auto compressRows = [&](int firstRow, int endRow, GifLzwCompressor& compressor) {
        const GifRowSource source = makeSource();
        std::vector<std::uint8_t> indices(rowPixels);
        for (int y = firstRow; y < endRow; ++y) {
            source(y, indices.data());
            compressor.Add(indices.data(), indices.size());
        }
    };
    const int middle = size.height / 2;
    if (middle == 0) {
        GifLzwCompressor whole(rowPixels * static_cast<size_t>(size.height));
        compressRows(0, size.height, whole);
        return whole.Finish();
    }
    GifLzwCompressor top(rowPixels * static_cast<size_t>(middle));
    GifLzwCompressor bottom(rowPixels * static_cast<size_t>(size.height - middle),
                            GifLzwCompressor::Start::Continuation);
    std::thread lower([&] { compressRows(middle, size.height, bottom); });
    compressRows(0, middle, top);
    lower.join();
    return JoinGifLzwStreams(top, bottom);
}

std::vector<std::uint8_t> CompressGifIndices(const cv::Mat& indices) {
    return CompressGifRows(indices.size(), [&indices]() -> GifRowSource {
        return [&indices](int y, std::uint8_t* out) {
            const std::uint8_t* row = indices.ptr<std::uint8_t>(y);
            std::copy(row, row + indices.cols, out);
        };
    });
}

}  // namespace lumigrab
