// Cutting one text line into candidate characters: column segments of the line's ink, split
// at profile minima until each is narrower than 1.2 character heights, and every run of
// neighbouring segments that still fits that width classified as one character.
//
// Thread rule: reentrant; the classifier is used on the calling thread.
#pragma once

#include <opencv2/core.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumigrab::ocr {

struct LatticeCandidate {
    std::string text;  // GBK: one character, or a single blank for a rejected item
    double score = 0;
};

struct LatticeItem {
    cv::Rect rect;  // inside the line image; the height is the ink's tight height
    double bestDistance = 0;
    std::vector<LatticeCandidate> candidates;
    // A rejected item's classes, best first, scored as the blank it became and lower by how
    // much farther each is; empty for an accepted item or one far beyond the reject distance.
    std::vector<LatticeCandidate> guesses;
};

// The classifier's answer for one character image: codes (two bytes each) and distances,
// best first; none when it cannot classify the image.
struct Classification {
    std::vector<std::string> codes;
    std::vector<double> distances;
};
using CharacterClassifier = std::function<std::optional<Classification>(const cv::Mat&)>;

// The candidate text of a two-byte class code: single-byte codes lose their padding zero.
std::string CodeText(const std::string& code);

// The rectangle of the ink in the line image's columns `left` to `right`: those columns, the
// rows the ink spans; empty without ink.
cv::Rect InkOfColumns(const cv::Mat& lineImage, int left, int right);

// Height of the contour at index n / 8 of the heights sorted from the tallest; none without
// contours.
std::optional<int> EstimateCharHeight(const cv::Mat& lineImage);

// Column ink profile: for column c, the rows where c and c + 1 both hold ink (the last is 0).
std::vector<int> PairProfile(const cv::Mat& binary);

struct ColumnSegment {
    int start, end;
};
// Segments of non-zero profile, starts and ends paired by index.
std::vector<ColumnSegment> ProfileSegments(const std::vector<int>& profile);
// Splits every segment at least `limit` wide at its lowest profile column (of equally low
// ones the nearest to the segment's middle) until none is.
std::vector<ColumnSegment> SplitSegments(std::vector<int>& profile, int limit);

// The candidates of a line (binary line image, inverted gray crop of the same size); empty
// when the line has no ink. Each item keeps up to `wanted` of the classifier's classes; the
// classifier may answer with more, so that a cut too narrow for a Chinese character can fall
// back to a later Latin class. With `cutTouchingLetters` (meant for lines that do not read
// as Chinese), a segment at least half a character height wide that the classifier rejects, or
// reads as a Chinese character narrower than one, is cut once more at its thinnest column: letters
// that touch or overhang each other (fi, fo, y.) share such a segment; and a tall letter (a capital
// of its own shape, a letter with an ascender or a descender) is no class of ink no taller than the
// line's short letters. There also two pieces of ink side by side whose columns overlap (a letter
// under the arm of the one before it, We; a full stop beside the tail of a y) are cut apart at the
// right piece's first column, each side read with its own piece whole and without the other.
std::vector<LatticeItem> BuildCandidateLattice(const cv::Mat& lineImage, const cv::Mat& grayCrop,
                                               const CharacterClassifier& classify,
                                               double rejectDistance, std::size_t wanted,
                                               bool cutTouchingLetters = false);
// The same for a line whose EstimateCharHeight the caller has measured already (`charHeight`),
// so that a line read more than once has its contours traced once.
std::vector<LatticeItem> BuildCandidateLattice(const cv::Mat& lineImage, const cv::Mat& grayCrop,
                                               const CharacterClassifier& classify,
                                               double rejectDistance, std::size_t wanted,
                                               bool cutTouchingLetters,
                                               std::optional<int> charHeight);

// Columns at which the line's columns left to right (at least four wide) may part two
// touching letters, each the first column of the right letter: the one the lattice cuts such
// a segment at, then the other local minima of the column profile away from the ends, lowest
// first (letters joined by a stroke, as t and h by the t's bar, part at a thin stroke that is
// not the thinnest), `most` in all.
// `profile` is the line image's PairProfile.
std::vector<int> TouchingLettersCuts(const cv::Mat& lineImage, const std::vector<int>& profile,
                                     int left, int right, std::size_t most);

// The cuts inside an accepted Chinese character are its radicals and strokes. Simple shapes
// such as a bar, a bracket or an i match any single stroke closely, so left in the lattice
// they would outscore the whole character. Drops every item narrower than a Chinese
// character (0.55 character heights) that lies within the columns of an item of at least that
// width whose best candidate is a Chinese character read well, unless that item reaches into
// one read better (a comma and half the next character read as one). Meant for lines that read
// as Chinese: in Latin text two narrow letters can make up a Chinese-looking shape.
void DropPiecesOfCharacters(std::vector<LatticeItem>& items, int charHeight);

// In a Chinese line nearly every cut as wide and as high as a character is one, so a rejected
// one is better written as the class it resembles most than dropped: dropping loses the
// character for certain, a guess only when it is wrong. Items at least that wide (0.55) and
// half as high as the line's characters take their guesses in place of the blank; the scores
// keep the blank's, so the segmentation stays as it was.
void GuessRejectedCharacters(std::vector<LatticeItem>& items, int charHeight);

// True when the line's Chinese characters are wider together than its other characters.
bool ReadsAsChinese(const std::vector<std::string>& pieces, const std::vector<cv::Rect>& rects);

}  // namespace lumigrab::ocr
