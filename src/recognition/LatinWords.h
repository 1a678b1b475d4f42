// Letters inside Latin words. A classifier that knows Chinese characters and digits reads
// letters that touch, blur or break as one of those: a Chinese character of similar strokes
// (rt, tr, th), the digit 1 for the small l, 6 for fi. In a line that reads as Latin, such a
// character beside letters is the best letter among the classifier's other classes for the
// same ink, when it has one.
//
// Thread rule: reentrant.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lumigrab::ocr {

// The classifier's classes for the character at an index of the line, best first (GBK texts).
using ClassesOfPiece = std::function<std::vector<std::string>(std::size_t)>;

// Replaces, in `pieces` (GBK texts of one Latin line, left to right), every Chinese character
// next to a letter, and every run of digits with letters on both sides that is no word of its
// own, by the first letter among its classes. Digits keep their reading when one of the run
// has no letter among its classes (a model number such as B2B stays whole only when the
// classifier saw digits only). `startsWord` holds, per piece, whether a word gap lies before
// it: a number between two words ("by 31 August") stays, fi read as 6 starting a word (6ve)
// does not.
void PreferLettersInWords(std::vector<std::string>& pieces, const std::vector<bool>& startsWord,
                          const ClassesOfPiece& classesOf);

}  // namespace lumigrab::ocr
