// Making the Chinese character bigram model from a word list: each word's hanzi, with the
// word's start and end as boundaries, counted as often as the word occurs; characters that are
// no GB2312 hanzi (Latin letters, digits, marks) end a run like a boundary. The counts are
// smoothed by interpolated absolute discounting onto continuation unigrams (how many different
// tokens a token follows), as in Kneser-Ney smoothing, so that pairs no word holds keep a small
// probability ordered by how freely their second character combines.
//
// Thread rule: reentrant.
#pragma once

#include "recognition/CharacterBigrams.h"

#include <optional>
#include <string>
#include <vector>

namespace lumigrab::ocr {

struct WeightedWord {
    std::string gbk;  // the word in GBK
    double weight;    // how often it occurs; words of no positive weight are left out
};

// The same words in the same order always give the same model; none when the weights add up
// beyond what the model's numbers can hold.
std::optional<CharacterBigrams> CountCharacterBigrams(const std::vector<WeightedWord>& words);

}  // namespace lumigrab::ocr
