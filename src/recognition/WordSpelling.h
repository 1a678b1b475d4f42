// Words of a Latin line checked against the word list. The classifier confuses letters of
// similar shape (h and b, r and T, l and 1), and the segmentation joins touching letters into
// one (fi read as h or 6, ri as H) or drops a letter it cannot read. A word as read that is
// not in the list is replaced by the list word reachable at the smallest loss of classifier
// score: by other classes among each character's best ones, and by the line's other cuts
// (the segmentation alternatives the lattice read), when that loss is small. Names, codes
// and numbers that nothing close in the list explains stay as read.
//
// Thread rule: reentrant.
#pragma once

#include "recognition/WordList.h"

#include <opencv2/core.hpp>

#include <functional>
#include <string>
#include <vector>

namespace lumigrab::ocr {

// One run of columns of the line as the classifier read it: its classes best first (GBK
// texts, single-byte ones without padding) and their distances.
struct ColumnReading {
    cv::Rect rect;  // in the line image; x and width are the columns read
    std::vector<std::string> classes;
    std::vector<double> distances;
};

struct SpellingRules {
    // A rejected character costs this distance, as in the lattice's scores.
    double rejectDistance = 0.32;
    // Largest increase of the word's summed classifier distance, per character as read, for
    // which a list word replaces the word as read. Letters confused with each other lie a few
    // hundredths apart, while turning a name into a word takes classes far from the ink.
    double mostLoss = 0.05;
    // No class farther than this from its ink takes part in a replacement.
    double mostDistance = 0.64;
};

// The classifier's reading of a run of columns of the line.
using ColumnReader = std::function<ColumnReading(const cv::Rect&)>;
// The two readings of a run of columns cut as two touching letters (none when it cannot be
// cut).
using LetterSplitter = std::function<std::vector<ColumnReading>(const cv::Rect&)>;

// `pieces` and `rects` are the line's chosen characters left to right (a single blank for a
// rejected one); `cuts` every run of columns the lattice read, which `read` reads again (only
// inside words not in the list, so a cache makes that cheap); `charHeight` the line's
// character height (word gaps are measured with it). Inside a word not in the list, runs of
// columns the lattice left whole that are wide enough for two letters are also read cut by
// `split` (letters that touch: fi read as h or 6, li as h), and a narrow run of columns with
// the one right beside it is read joined by `read` (an m cut into I and n). Replaced words take the
// readings' rectangles. Without words in the list nothing changes.
void SpellWords(std::vector<std::string>& pieces, std::vector<cv::Rect>& rects,
                const std::vector<cv::Rect>& cuts, const ColumnReader& read,
                const LetterSplitter& split, const WordList& words, int charHeight,
                const SpellingRules& rules);

}  // namespace lumigrab::ocr
