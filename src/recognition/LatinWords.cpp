/*
 * Rewrites the pieces of a recognised line so that text between Latin letters reads as letters.
 * First, a two-byte piece whose first byte is at least 0xB0 and that sits beside a single-letter
 * piece becomes the first letter among its classes. Then each run of single digits flanked by
 * letters is replaced, all or none, by its pieces' first letter classes.
 */
#include "recognition/LatinWords.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace lumigrab::ocr {

namespace {

bool IsLetter(const std::string& piece) {
    return piece.size() == 1 && std::isalpha(static_cast<unsigned char>(piece[0]));
}

bool IsDigit(const std::string& piece) {
    return piece.size() == 1 && std::isdigit(static_cast<unsigned char>(piece[0]));
}

bool IsChinese(const std::string& piece) {
    return piece.size() == 2 && static_cast<unsigned char>(piece[0]) >= 0xB0;
}

std::optional<std::string> FirstLetter(const std::vector<std::string>& classes) {
    for (const std::string& c : classes) {
        if (IsLetter(c))
            return c;
    }
    return std::nullopt;
}

}  // namespace

void PreferLettersInWords(std::vector<std::string>& pieces, const std::vector<bool>& startsWord,
                          const ClassesOfPiece& classesOf) {
    // At k = 0, k - 1 wraps to the largest size_t, so the range checks make letterAt and gapBefore
    // false there.
    auto letterAt = [&](std::size_t k) { return k < pieces.size() && IsLetter(pieces[k]); };
    auto gapBefore = [&](std::size_t k) { return k < startsWord.size() && startsWord[k]; };
    // Chinese characters first, so that a digit run beside one sees the letter it becomes.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!IsChinese(pieces[i]) || !(letterAt(i - 1) || letterAt(i + 1)))
            continue;
        // A piece with no letter among its classes stays as it is.
        if (const std::optional<std::string> letter = FirstLetter(classesOf(i)))
            pieces[i] = *letter;
    }
    for (std::size_t i = 0; i < pieces.size();) {
        std::size_t end = i;
        while (end < pieces.size() && IsDigit(pieces[end]))
            ++end;
        if (end == i) {
            ++i;
            continue;
        }
        // When both the run and the letter after it start words, the digits stand as their own
        // word and are kept, as in "a 12 b" with gaps before 1 and b.
        if (letterAt(i - 1) && letterAt(end) && !(gapBefore(i) && gapBefore(end))) {
            std::vector<std::string> letters;
            for (std::size_t k = i; k < end; ++k) {
                if (const std::optional<std::string> letter = FirstLetter(classesOf(k)))
                    letters.push_back(*letter);
            }
            // If any digit lacks a letter class, the whole run keeps its digits, so a run never
            // ends up half letters.
            if (letters.size() == end - i)
                std::copy(letters.begin(), letters.end(), pieces.begin() + i);
        }
        // end is a non-digit or the line's end, which the next pass steps over.
        i = end;
    }
}

}  // namespace lumigrab::ocr
