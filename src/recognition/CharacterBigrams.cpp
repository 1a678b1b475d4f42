/*
 * Reads, checks, writes and queries the bigram model. Load reads the header first, then the whole
 * file. DescribedSize checks the magic and the slot count and works out the file size the counts
 * imply. FromBytes decodes the tables with ByteReader, in the file's order. FromTables refuses
 * inconsistent tables before any query can index into them. ToBytes writes the same fields in the
 * same order with PutUnsigned and PutFloat. LogProbability looks a pair up in its context's sorted
 * row, or falls back to the back-off estimate, and FollowingLogProbability adds the in-word and
 * across-boundary readings in log space.
 */
#include "recognition/CharacterBigrams.h"

#include "recognition/TemplateFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumigrab::ocr {

namespace {

constexpr char kMagic[8] = {'L', 'G', 'Z', 'H', 'B', 'G', '0', '1'};
// The header is the 8-byte magic plus two uint32 counts, 16 bytes in all.
constexpr std::size_t kHeaderSize = sizeof kMagic + 2 * sizeof(std::uint32_t);
constexpr std::size_t kBigramSize = sizeof(std::uint16_t) + sizeof(float);
// This holds the unigram and back-off floats of the 6769 tokens plus 6770 uint32 row starts: 54152
// + 27080 = 81232 bytes, whatever the bigram count.
constexpr std::size_t kTokenTablesSize = CharacterBigrams::kTokens * 2 * sizeof(float) +
                                         (CharacterBigrams::kTokens + 1) * sizeof(std::uint32_t);

// A log-probability must be finite and at most zero, since the probability is at most one; NaN
// fails isfinite.
bool IsLogProbability(float value) {
    return std::isfinite(value) && value <= 0.0f;
}

// Little-endian numbers read from and written to byte positions.
class ByteReader {
public:
    explicit ByteReader(const unsigned char* data) : at_(data) {}
    // Byte i is shifted by 8 * i, so the bytes 0x34 0x12 read with 2 give 0x1234. There is no
    // bound here: FromBytes uses the reader only after the size check has matched the counts.
    std::uint32_t Unsigned(int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<std::uint32_t>(at_[i]) << (8 * i);
        at_ += bytes;
        return value;
    }
    float Float() {
        const std::uint32_t bits = Unsigned(4);
        float value;
        // memcpy carries the stored bit pattern into the float unchanged.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const unsigned char* at_;
};

void PutUnsigned(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutFloat(std::vector<unsigned char>& out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutUnsigned(out, bits, 4);
}

// The size of the whole file its header describes; none for a header of another file.
std::optional<std::uint64_t> DescribedSize(const unsigned char* header) {
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    ByteReader read(header + sizeof kMagic);
    if (read.Unsigned(4) != CharacterBigrams::kHanziSlots)
        return std::nullopt;
    const std::uint64_t bigrams = read.Unsigned(4);
    // Kept in 64 bits so that a bigram count near 2^32 times 6 bytes cannot wrap and match a small
    // file.
    return kHeaderSize + kTokenTablesSize + bigrams * kBigramSize;
}

}  // namespace

int CharacterBigrams::Token(std::string_view gbk) {
    if (gbk.size() != 2)
        return -1;
    // GB2312 hanzi rows start at byte 0xB0 and cells at 0xA1. So 0xB0 0xA1 is token 0, and 0xB1
    // 0xA2 is 94 + 1 = 95. The row limit 6768 / 94 = 72 admits lead bytes up to 0xF7.
    const int row = static_cast<unsigned char>(gbk[0]) - 0xB0;
    const int cell = static_cast<unsigned char>(gbk[1]) - 0xA1;
    if (row < 0 || row >= kHanziSlots / 94 || cell < 0 || cell >= 94)
        return -1;
    return row * 94 + cell;
}

std::optional<CharacterBigrams> CharacterBigrams::FromTables(BigramTables tables) {
    const std::size_t bigrams = tables.next.size();
    // rowStart starting at 0 and ending at the bigram count keeps every row's range inside next
    // and logProbability.
    if (tables.unigram.size() != kTokens || tables.backoff.size() != kTokens ||
        tables.rowStart.size() != kTokens + 1 || tables.logProbability.size() != bigrams ||
        tables.rowStart.front() != 0 || tables.rowStart.back() != bigrams)
        return std::nullopt;
    if (!std::all_of(tables.unigram.begin(), tables.unigram.end(), IsLogProbability) ||
        !std::all_of(tables.backoff.begin(), tables.backoff.end(), IsLogProbability) ||
        !std::all_of(tables.logProbability.begin(), tables.logProbability.end(), IsLogProbability))
        return std::nullopt;
    for (int context = 0; context < kTokens; ++context) {
        const std::uint32_t begin = tables.rowStart[context];
        const std::uint32_t end = tables.rowStart[context + 1];
        if (end < begin)
            return std::nullopt;
        // Ascending tokens, so that a look-up can halve its row.
        for (std::uint32_t i = begin; i < end; ++i) {
            // Strictly ascending tokens also refuse the same pair stored twice in one row.
            if (tables.next[i] >= kTokens || (i > begin && tables.next[i] <= tables.next[i - 1]))
                return std::nullopt;
        }
    }
    return CharacterBigrams(std::move(tables));
}

std::optional<CharacterBigrams> CharacterBigrams::FromBytes(const unsigned char* data,
                                                            std::size_t size) {
    // The counts must describe exactly this many bytes: nothing is allocated for a count the
    // file does not hold.
    if (data == nullptr || size < kHeaderSize || DescribedSize(data) != size)
        return std::nullopt;
    ByteReader read(data + kHeaderSize);
    // This division is exact, because DescribedSize already matched size. With E = 2, size is 16 +
    // 81232 + 12.
    const std::size_t bigrams = (size - kHeaderSize - kTokenTablesSize) / kBigramSize;
    BigramTables tables;
    tables.unigram.resize(kTokens);
    tables.backoff.resize(kTokens);
    tables.rowStart.resize(kTokens + 1);
    tables.next.resize(bigrams);
    tables.logProbability.resize(bigrams);
    for (float& value : tables.unigram)
        value = read.Float();
    for (float& value : tables.backoff)
        value = read.Float();
    for (std::uint32_t& value : tables.rowStart)
        value = read.Unsigned(4);
    for (std::uint16_t& value : tables.next)
        value = static_cast<std::uint16_t>(read.Unsigned(2));
    for (float& value : tables.logProbability)
        value = read.Float();
    return FromTables(std::move(tables));
}

std::optional<CharacterBigrams> CharacterBigrams::Load(const std::string& path) {
    // The header first, so that memory is taken only for a file of the size it claims.
    TemplateFile file;
    std::vector<unsigned char> bytes(kHeaderSize);
    if (!file.Open(path) || file.Size() < kHeaderSize ||
        !file.ReadAt(0, bytes.data(), kHeaderSize) || DescribedSize(bytes.data()) != file.Size())
        return std::nullopt;
    bytes.resize(file.Size());
    // The second read starts after the header already in place and fills the rest of the buffer.
    if (!file.ReadAt(kHeaderSize, bytes.data() + kHeaderSize, bytes.size() - kHeaderSize))
        return std::nullopt;
    return FromBytes(bytes.data(), bytes.size());
}

std::vector<unsigned char> CharacterBigrams::ToBytes() const {
    std::vector<unsigned char> out(kMagic, kMagic + sizeof kMagic);
    out.reserve(kHeaderSize + kTokenTablesSize + tables_.next.size() * kBigramSize);
    PutUnsigned(out, kHanziSlots, 4);
    PutUnsigned(out, static_cast<std::uint32_t>(tables_.next.size()), 4);
    for (const float value : tables_.unigram)
        PutFloat(out, value);
    for (const float value : tables_.backoff)
        PutFloat(out, value);
    for (const std::uint32_t value : tables_.rowStart)
        PutUnsigned(out, value, 4);
    for (const std::uint16_t value : tables_.next)
        PutUnsigned(out, value, 2);
    for (const float value : tables_.logProbability)
        PutFloat(out, value);
    return out;
}

double CharacterBigrams::LogProbability(int previous, int next) const {
    // Both tokens must lie in 0 to kTokens - 1. Nothing here checks them, and rowStart[previous +
    // 1] needs previous below kTokens.
    const auto begin = tables_.next.begin() + tables_.rowStart[previous];
    const auto end = tables_.next.begin() + tables_.rowStart[previous + 1];
    const auto found = std::lower_bound(begin, end, static_cast<std::uint16_t>(next));
    if (found != end && *found == next)
        return tables_.logProbability[found - tables_.next.begin()];
    // An unstored pair takes the context's back-off mass times the unigram probability, which is a
    // sum in log space.
    return tables_.backoff[previous] + tables_.unigram[next];
}

double CharacterBigrams::FollowingLogProbability(int previous, int next) const {
    const double inside = LogProbability(previous, next);
    const double across = LogProbability(previous, kBoundary) + LogProbability(kBoundary, next);
    const double larger = std::max(inside, across);
    // This is log(e^a + e^b) as max + log1p(e^(min - max)), so very negative values do not
    // underflow in exp. For inside = across = -2 it gives -2 + log 2.
    return larger + std::log1p(std::exp(std::min(inside, across) - larger));
}

}  // namespace lumigrab::ocr
