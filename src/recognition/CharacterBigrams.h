// How likely one Chinese character follows another: a bigram model over the GB2312 hanzi (the
// Chinese classes of the OCR template), with the boundary of a word as one more token. It is
// made at build time from a word list (tools/ocr-language-model) and kept beside the
// template as "OCR_LM_zh.dat"; the line decoder weighs the classifier's close alternatives with
// it (LanguageModelChoice.h).
//
// The file, all numbers little-endian:
//   magic "LGZHBG01" (8 bytes); uint32 hanzi slot count (6768); uint32 bigram count E;
//   float32 unigram log-probability of each token (hanzi slots, then the boundary);
//   float32 back-off log-weight of each token as a context;
//   uint32 row start of each context, and E after the last (contexts' rows follow each other);
//   uint16 following token of each bigram (ascending inside a row); float32 its log-probability.
// Its size must be exactly what the counts say; every value is checked on loading, so a cut
// short or hostile file is refused.
//
// Thread rule: reentrant; a loaded model is read-only and may be shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumigrab::ocr {

inline constexpr const char* kLanguageModelName = "OCR_LM_zh.dat";

// The model's numbers, natural logarithms throughout.
struct BigramTables {
    std::vector<float> unigram;           // per token: log P(token) of the back-off distribution
    std::vector<float> backoff;           // per context token: log of the mass left to unigrams
    std::vector<std::uint32_t> rowStart;  // per context token, plus the end of the last row
    std::vector<std::uint16_t> next;      // per bigram: the following token
    std::vector<float> logProbability;    // per bigram: log P(next | context)
};

class CharacterBigrams {
public:
    // GB2312 hanzi: rows 0xB0 to 0xF7, 94 cells each (the few empty cells of the last row
    // simply never occur).
    static constexpr int kHanziSlots = 72 * 94;
    static constexpr int kBoundary = kHanziSlots;
    static constexpr int kTokens = kHanziSlots + 1;

    // The token of a two-byte GBK character, or -1 when it is no GB2312 hanzi.
    static int Token(std::string_view gbk);

    // None when the tables are inconsistent (sizes, order, tokens, values that are not finite
    // log-probabilities).
    static std::optional<CharacterBigrams> FromTables(BigramTables tables);
    static std::optional<CharacterBigrams> FromBytes(const unsigned char* data, std::size_t size);
    // None for a missing, unreadable or invalid file.
    static std::optional<CharacterBigrams> Load(const std::string& path);
    std::vector<unsigned char> ToBytes() const;

    // log P(next | previous) inside a word; either token may be the boundary.
    double LogProbability(int previous, int next) const;
    // log P(next | previous) in running text between two hanzi: the word goes on, or it ends
    // and the next one starts.
    double FollowingLogProbability(int previous, int next) const;

private:
    explicit CharacterBigrams(BigramTables tables) : tables_(std::move(tables)) {}
    BigramTables tables_;
};

}  // namespace lumigrab::ocr
