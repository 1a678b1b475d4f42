#include "recognition/CharacterBigramCounts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace lumigrab::ocr {

namespace {

// Taken off the count of every pair seen (in the word list's occurrence units) and given to
// the unigrams: about one occurrence, the usual discount for counts of whole events.
constexpr double kDiscount = 1.0;
// Added to every token's continuation count, so that a character no word holds keeps a small
// probability instead of none.
constexpr double kUnseenContinuation = 0.5;

// The word's tokens; -1 for a character that is no GB2312 hanzi.
std::vector<int> WordTokens(const std::string& gbk) {
    std::vector<int> tokens;
    for (std::size_t i = 0; i < gbk.size();) {
        const bool twoBytes = static_cast<unsigned char>(gbk[i]) >= 0x81 && i + 1 < gbk.size();
        tokens.push_back(twoBytes ? CharacterBigrams::Token(gbk.substr(i, 2)) : -1);
        i += twoBytes ? 2 : 1;
    }
    return tokens;
}

}  // namespace

std::optional<CharacterBigrams> CountCharacterBigrams(const std::vector<WeightedWord>& words) {
    constexpr int kTokens = CharacterBigrams::kTokens;
    constexpr int kBoundary = CharacterBigrams::kBoundary;
    // Pair counts keyed by context * kTokens + next; each sum is made in word order.
    std::unordered_map<std::uint32_t, double> pairs;
    auto add = [&pairs](int context, int next, double weight) {
        pairs[static_cast<std::uint32_t>(context) * kTokens + next] += weight;
    };
    for (const WeightedWord& word : words) {
        if (!(word.weight > 0) || !std::isfinite(word.weight))
            continue;
        int previous = kBoundary;
        for (const int token : WordTokens(word.gbk)) {
            if (token < 0) {
                if (previous != kBoundary)
                    add(previous, kBoundary, word.weight);
                previous = kBoundary;
                continue;
            }
            add(previous, token, word.weight);
            previous = token;
        }
        if (previous != kBoundary)
            add(previous, kBoundary, word.weight);
    }
    std::vector<std::pair<std::uint32_t, double>> sorted(pairs.begin(), pairs.end());
    std::sort(sorted.begin(), sorted.end());

    std::vector<double> contextTotal(kTokens, 0.0);
    std::vector<double> discounted(kTokens, 0.0);  // per context: the mass given to unigrams
    std::vector<double> continuation(kTokens, kUnseenContinuation);
    for (const auto& [key, count] : sorted) {
        contextTotal[key / kTokens] += count;
        discounted[key / kTokens] += std::min(count, kDiscount);
        continuation[key % kTokens] += 1.0;
    }
    double continuationTotal = 0.0;
    for (const double value : continuation)
        continuationTotal += value;

    BigramTables tables;
    tables.unigram.resize(kTokens);
    tables.backoff.resize(kTokens, 0.0f);
    std::vector<double> unigram(kTokens);
    for (int token = 0; token < kTokens; ++token) {
        unigram[token] = continuation[token] / continuationTotal;
        tables.unigram[token] = static_cast<float>(std::log(unigram[token]));
    }
    for (int context = 0; context < kTokens; ++context) {
        if (contextTotal[context] > 0)
            tables.backoff[context] =
                static_cast<float>(std::log(discounted[context] / contextTotal[context]));
    }
    tables.rowStart.assign(kTokens + 1, 0);
    for (const auto& [key, count] : sorted) {
        const int context = static_cast<int>(key / kTokens);
        const int next = static_cast<int>(key % kTokens);
        const double seen = std::max(0.0, count - kDiscount) / contextTotal[context];
        const double backedOff = discounted[context] / contextTotal[context] * unigram[next];
        tables.next.push_back(static_cast<std::uint16_t>(next));
        tables.logProbability.push_back(
            static_cast<float>(std::min(0.0, std::log(seen + backedOff))));
        ++tables.rowStart[context + 1];
    }
    for (int context = 0; context < kTokens; ++context)
        tables.rowStart[context + 1] += tables.rowStart[context];
    return CharacterBigrams::FromTables(std::move(tables));
}

}  // namespace lumigrab::ocr
