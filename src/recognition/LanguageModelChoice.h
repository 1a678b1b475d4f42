// Reading a Chinese line with its context. The classifier sees one character at a time and
// confuses characters that differ by a stroke (天/大, 己/已); the right one is then mostly among
// its next classes, and the neighbouring characters tell which. Of the line's segmentations and,
// for each Chinese character on them, the item's close alternatives, the reading with the best
// classifier score plus a weighted log-probability of its hanzi sequence is chosen (a Viterbi
// search over each segmentation, the state being the last character). Characters that are no
// hanzi (Latin letters, digits, marks, blanks) pass through and end a run of hanzi.
//
// Thread rule: reentrant.
#pragma once

#include "recognition/CandidateLattice.h"
#include "recognition/CharacterBigrams.h"
#include "recognition/LatticeDecoder.h"

#include <vector>

namespace lumigrab::ocr {

// The parameters were tuned on Chinese paragraphs other than the evaluation text, rendered in
// the evaluation fonts (bench/recognition/ocr_compare.py --tuning), and held to leave the
// readings of random character strings no worse.
struct LanguageModelWeighing {
    // Lattice score units (ten times one minus the classifier distance) per natural-log unit of
    // the characters' probability: a class a distance 0.01 behind wins when it is one nat more
    // likely in its context.
    double weight = 0.1;
    // An alternative whose score is further than this below its item's first class is no
    // choice: the classifier then clearly prefers its own first class, and the context may not
    // overrule it. In lattice score units (0.2 = a classifier distance 0.02 further). Wider
    // margins mend more characters of prose, but in strings without context (codes, names,
    // lists) they trade near-ties for whatever character is more common.
    double margin = 0.2;
    // The log-probability charged for a blank (a rejected item): some character not read.
    // Below that of nearly every character in any context, so that a cut the classifier reads,
    // however rare its character, is not traded for blanks that would merely spare the line
    // the character's probability.
    double unknownLogProbability = -17.0;
};

// `paths` are the line's segmentations, best first (DecodeLattice on the items with only their
// first class), `items` the same items with all their classes; the result is one of the paths,
// with some of its hanzi swapped for alternatives and its score the mean per character of
// classifier scores and weighted log-probabilities. Empty `paths` give an empty reading.
LatticePath ChooseReading(const std::vector<LatticePath>& paths,
                          const std::vector<LatticeItem>& items, const CharacterBigrams& model,
                          const LanguageModelWeighing& weighing);

// The items with at most `kept` classes each, as the lattice decoder weighs them.
std::vector<LatticeItem> FirstCandidates(const std::vector<LatticeItem>& items, std::size_t kept);

}  // namespace lumigrab::ocr
