// Letters inside Latin words: a Chinese character or a digit among letters becomes the best
// letter among the classifier's classes for the same ink.
#include "recognition/LatinWords.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace lumigrab::ocr {
namespace {

// Two-byte strings used as pieces that are neither letters nor digits; the cases compare them only
// by equality.
const std::string kCrossing = "\xd8\xa5";  // a Chinese character of crossed strokes
const std::string kField = "\xcc\xef";     // another one, met in Chinese text

// One line for PreferLettersInWords: the pieces it rewrites, what the classifier offered for each
// piece, and the line expected back.
struct WordCase {
    const char* name;
    std::vector<std::string> pieces;
    // Looked up by the lambda in the test; an index missing here yields an empty class list for
    // that piece.
    std::map<std::size_t, std::vector<std::string>> classes;  // by index; others have none
    std::vector<std::string> expected;
    // Passed through unchanged; the cases that give it supply one flag per piece, with true where
    // a word gap precedes that piece.
    std::vector<bool> startsWord = {};  // a word gap before the piece; none when empty
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const WordCase& c, std::ostream* os) {
    *os << c.name;
}

class LettersInWords : public ::testing::TestWithParam<WordCase> {};

// The pieces are copied because GetParam() is const and PreferLettersInWords rewrites its vector
// in place.
TEST_P(LettersInWords, AreTheBestLetterAmongTheClasses) {
    std::vector<std::string> pieces = GetParam().pieces;
    // In every case that expects a change, the piece becomes the first letter in its class list.
    // For example, index 1 of ChineseBetweenLetters offers {kCrossing, "3", "t", "f"} and becomes
    // "t", not "f".
    PreferLettersInWords(pieces, GetParam().startsWord, [&](std::size_t k) {
        const auto found = GetParam().classes.find(k);
        return found == GetParam().classes.end() ? std::vector<std::string>{} : found->second;
    });
    EXPECT_EQ(pieces, GetParam().expected);
}

// Each case's name becomes its test name, so names must be distinct valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Lines, LettersInWords,
    ::testing::Values(
        WordCase{"ChineseBetweenLetters",
                 {"a", kCrossing, "e"},
                 {{1, {kCrossing, "3", "t", "f"}}},
                 {"a", "t", "e"}},
        WordCase{"ChineseStartingAWord", {kCrossing, "e"}, {{0, {kCrossing, "t"}}}, {"t", "e"}},
        WordCase{"ChineseWithoutLetterClassStays",
                 {"a", kCrossing, "e"},
                 {{1, {kCrossing, kField, "7"}}},
                 {"a", kCrossing, "e"}},
        WordCase{"ChineseAwayFromLettersStays",
                 {kField, kCrossing, "1"},
                 {{0, {kField, "t"}}, {1, {kCrossing, "t"}}},
                 {kField, kCrossing, "1"}},
        WordCase{"DigitBetweenLetters",
                 {"c", "o", "1", "d"},
                 {{2, {"1", "l", "I"}}},
                 {"c", "o", "l", "d"}},
        WordCase{"DigitRunBetweenLetters",
                 {"a", "1", "1", "y"},
                 {{1, {"1", "l"}}, {2, {"1", "I"}}},
                 {"a", "l", "I", "y"}},
        WordCase{"DigitRunPartlyWithoutLetterStays",
                 {"a", "1", "1", "y"},
                 {{1, {"1", "l"}}, {2, {"1", "7"}}},
                 {"a", "1", "1", "y"}},
        WordCase{"DigitAtWordEdgeStays", {"1", "s", "t"}, {{0, {"1", "l"}}}, {"1", "s", "t"}},
        WordCase{"NumberBetweenWordsStays",
                 {"y", "3", "1", "A"},
                 {{1, {"3", "S"}}, {2, {"1", "j"}}},
                 {"y", "3", "1", "A"},
                 {false, true, false, true}},
        WordCase{"DigitStartingAWordTakesALetter",
                 {"y", "6", "v", "e"},
                 {{1, {"6", "f"}}},
                 {"y", "f", "v", "e"},
                 {false, true, false, false}},
        WordCase{
            "DigitBetweenLetterAndDigitStays", {"A", "4", "2"}, {{1, {"4", "A"}}}, {"A", "4", "2"}},
        WordCase{"DigitBesideReplacedChinese",
                 {"a", kCrossing, "6", "e"},
                 {{1, {kCrossing, "r"}}, {2, {"6", "b", "h"}}},
                 {"a", "r", "b", "e"}}),
    [](const ::testing::TestParamInfo<WordCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumigrab::ocr
