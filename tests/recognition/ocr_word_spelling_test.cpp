// Latin words checked against a word list: a word not in the list becomes the list word its
// ink can be read as at a small loss of classifier distance; what nothing close explains
// stays as read.
#include "recognition/WordSpelling.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace lumigrab::ocr {
namespace {

// Height of every letter rect, and the character height passed to SpellWords.
constexpr int kCharHeight = 20;
const std::string kTouchingTh = "\xc9\xbd";  // a Chinese character of three upright strokes
constexpr int kStep = 18;                    // letters 16 columns wide, 2 apart: one word

// The words are sorted, as Parse requires. EXPECT is used rather than ASSERT because ASSERT cannot
// return from a function that returns a value; a failed parse still fails the test.
WordList SmallList() {
    WordList list;
    EXPECT_TRUE(list.Parse(
        "lumigrab-words 1\naccuracy\nbat\nbob\nfile\nfinds\nhat\nink\nmap\nonly\nthe\nthen\n"));
    return list;
}

// One character of the line as read, with the classifier's classes for its ink.
struct Letter {
    std::string text;
    // Pairs of class text and classifier distance for this letter's ink.
    std::vector<std::pair<std::string, double>> classes;
};

// A reading of columns the line's chosen characters do not show: `first` to `last` letter
// read as one.
struct OtherReading {
    // Indices into the case's letters, both included; the reading's rect is the union of the two
    // letter rects.
    int first, last;
    std::vector<std::pair<std::string, double>> classes;
};

struct SpellingCase {
    const char* name;
    std::vector<Letter> letters;
    std::vector<OtherReading> merged;
    // Each entry must hold two class lists, for the left half and the right half of the letter,
    // because the splitter in the test reads elements 0 and 1.
    std::map<int, std::vector<std::vector<std::pair<std::string, double>>>> splits;  // by letter
    std::string expected;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const SpellingCase& c, std::ostream* os) {
    *os << c.name;
}

// Splits the pairs into the two parallel vectors, in order, so that the same index names a class
// and its distance.
ColumnReading Reading(const cv::Rect& rect,
                      const std::vector<std::pair<std::string, double>>& classes) {
    ColumnReading reading{rect, {}, {}};
    for (const auto& [text, distance] : classes) {
        reading.classes.push_back(text);
        reading.distances.push_back(distance);
    }
    return reading;
}

// Letter 2, for example, spans columns 36 to 51, and letter 3 starts at 54.
cv::Rect LetterRect(int index) {
    return {index * kStep, 0, kStep - 2, kCharHeight};
}

// A splitter that never offers pieces, so no letter can be read as two.
const LetterSplitter kNoSplit = [](const cv::Rect&) { return std::vector<ColumnReading>{}; };

// Spells the words with the readings given as the lattice's cuts.
void Spell(std::vector<std::string>& pieces, std::vector<cv::Rect>& rects,
           const std::vector<ColumnReading>& readings, const LetterSplitter& split,
           const WordList& words) {
    // Every given reading is a cut of the lattice, merged ones included.
    std::vector<cv::Rect> cuts;
    for (const ColumnReading& reading : readings)
        cuts.push_back(reading.rect);
    // Looks a rect up by exact equality; a rect that was not given fails the test instead of being
    // read as nothing.
    const ColumnReader read = [&](const cv::Rect& rect) {
        for (const ColumnReading& reading : readings) {
            if (reading.rect == rect)
                return reading;
        }
        ADD_FAILURE() << "read columns the lattice never cut";
        return ColumnReading{rect, {}, {}};
    };
    // SpellWords rewrites pieces and rects in place.
    SpellWords(pieces, rects, cuts, read, split, words, kCharHeight, SpellingRules{});
}

class SpelledWords : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(SpelledWords, AreTheListWordNearestTheInk) {
    const SpellingCase& c = GetParam();
    std::vector<std::string> pieces;
    std::vector<cv::Rect> rects;
    std::vector<ColumnReading> readings;
    // Letter i gets LetterRect(i) and its readings; pieces and rects start out as the line's own
    // read.
    for (std::size_t i = 0; i < c.letters.size(); ++i) {
        pieces.push_back(c.letters[i].text);
        rects.push_back(LetterRect(static_cast<int>(i)));
        readings.push_back(Reading(rects.back(), c.letters[i].classes));
    }
    for (const OtherReading& other : c.merged) {
        const cv::Rect first = LetterRect(other.first);
        const cv::Rect last = LetterRect(other.last);
        // Merging letters 0 and 1 gives x 0 and width 34.
        readings.push_back(Reading(first | last, other.classes));
    }
    // x / kStep names the letter (x 18 to 35 gives letter 1). A 16-wide letter halves into two
    // rects 8 columns wide, at x and at x + 8. Letters without an entry get no pieces.
    const LetterSplitter split = [&](const cv::Rect& rect) {
        std::vector<ColumnReading> parts;
        const auto found = c.splits.find(rect.x / kStep);
        if (found == c.splits.end())
            return parts;
        const int half = rect.width / 2;
        parts.push_back(Reading({rect.x, 0, half, kCharHeight}, found->second[0]));
        parts.push_back(
            Reading({rect.x + half, 0, rect.width - half, kCharHeight}, found->second[1]));
        return parts;
    };
    // SmallList returns a temporary, and the call ends before that temporary is destroyed.
    Spell(pieces, rects, readings, split, SmallList());
    std::string text;
    for (const std::string& piece : pieces)
        text += piece;
    // The joined pieces must spell the expected text. The number of pieces may change, but each
    // piece must still have its own rect.
    EXPECT_EQ(text, c.expected);
    ASSERT_EQ(rects.size(), pieces.size());
    for (std::size_t i = 1; i < rects.size(); ++i)
        EXPECT_LT(rects[i - 1].x, rects[i].x) << "characters stay left to right";
}

// In CloseLetterMakesAWord the h costs 0.13 - 0.10 = 0.03 more than the b and turns "tbe" into
// "the". In FarLetterIsNoReading it costs 0.40 - 0.05 = 0.35, and the read stays.
// WordInTheListStays keeps "bat" although h fits its first letter better. A capital read stays
// capital, and a dotless stem starting a word becomes I. Digits stay in IMG001, 0117 and B2b, but
// a 1 between letters becomes l. CutLettersJoined reads r and n as one m at 0.08, and
// RejectedLetterRead takes y from a piece read as a space.
INSTANTIATE_TEST_SUITE_P(
    Words, SpelledWords,
    ::testing::Values(
        SpellingCase{
            "CloseLetterMakesAWord",
            {{"t", {{"t", 0.02}}}, {"b", {{"b", 0.10}, {"h", 0.13}}}, {"e", {{"e", 0.03}}}},
            {},
            {},
            "the"},
        SpellingCase{"CapitalReadStaysCapital",
                     {{"T", {{"T", 0.02}, {"t", 0.2}}},
                      {"b", {{"b", 0.10}, {"h", 0.13}}},
                      {"e", {{"e", 0.03}}}},
                     {},
                     {},
                     "The"},
        SpellingCase{
            "StemWithoutDotStartingAWordIsTheCapitalI",
            {{"l", {{"l", 0.02}, {"i", 0.05}}}, {"n", {{"n", 0.02}}}, {"k", {{"k", 0.03}}}},
            {},
            {},
            "Ink"},
        SpellingCase{
            "FarLetterIsNoReading",
            {{"t", {{"t", 0.02}}}, {"b", {{"b", 0.05}, {"h", 0.40}}}, {"e", {{"e", 0.03}}}},
            {},
            {},
            "tbe"},
        SpellingCase{
            "WordInTheListStays",
            {{"b", {{"b", 0.10}, {"h", 0.02}}}, {"a", {{"a", 0.03}}}, {"t", {{"t", 0.02}}}},
            {},
            {},
            "bat"},
        SpellingCase{"ClearlyReadNameStays",
                     {{"L", {{"L", 0.02}}},
                      {"u", {{"u", 0.02}, {"a", 0.3}}},
                      {"m", {{"m", 0.03}}},
                      {"i", {{"i", 0.01}}},
                      {"g", {{"g", 0.03}}},
                      {"r", {{"r", 0.02}}},
                      {"a", {{"a", 0.02}, {"u", 0.3}}},
                      {"b", {{"b", 0.03}, {"h", 0.2}}}},
                     {},
                     {},
                     "Lumigrab"},
        SpellingCase{"CodeWithDigitsStays",
                     {{"I", {{"I", 0.02}, {"t", 0.05}}},
                      {"M", {{"M", 0.02}, {"h", 0.05}}},
                      {"G", {{"G", 0.02}, {"e", 0.05}}},
                      {"0", {{"0", 0.02}, {"n", 0.03}}},
                      {"0", {{"0", 0.02}, {"o", 0.03}}},
                      {"1", {{"1", 0.02}, {"l", 0.03}}}},
                     {},
                     {},
                     "IMG001"},
        SpellingCase{"DigitsOfANumberStay",
                     {{"0", {{"0", 0.02}, {"o", 0.02}}},
                      {"1", {{"1", 0.02}, {"n", 0.03}}},
                      {"1", {{"1", 0.02}, {"l", 0.03}}},
                      {"7", {{"7", 0.02}, {"y", 0.03}}}},
                     {},
                     {},
                     "0117"},
        SpellingCase{"DigitInsideAWordIsItsLetter",
                     {{"o", {{"o", 0.02}}},
                      {"n", {{"n", 0.02}}},
                      {"1", {{"1", 0.02}, {"l", 0.03}}},
                      {"y", {{"y", 0.02}}}},
                     {},
                     {},
                     "only"},
        SpellingCase{"SlantedLIsTheL",
                     {{"o", {{"o", 0.02}}},
                      {"n", {{"n", 0.02}}},
                      {"/", {{"/", 0.02}}},
                      {"y", {{"y", 0.02}}}},
                     {},
                     {},
                     "only"},
        SpellingCase{"TouchingLettersCutApart",
                     {{"h", {{"h", 0.30}, {"6", 0.32}}},
                      {"n", {{"n", 0.02}}},
                      {"d", {{"d", 0.02}}},
                      {"s", {{"s", 0.02}}}},
                     {},
                     {{0, {{{"f", 0.05}}, {{"i", 0.03}, {"l", 0.05}}}}},
                     "finds"},
        SpellingCase{"ChineseCharacterForTouchingLetters",
                     {{kTouchingTh, {{kTouchingTh, 0.20}, {"d", 0.3}}}, {"e", {{"e", 0.10}}}},
                     {},
                     {{0, {{{"t", 0.02}}, {{"h", 0.05}, {"b", 0.10}}}}},
                     "the"},
        SpellingCase{"TouchingLettersReadAsADigitInAShortWord",
                     {{"6", {{"6", 0.10}, {"b", 0.30}}},
                      {"]", {{"]", 0.02}, {"l", 0.04}}},
                      {"e", {{"e", 0.02}}}},
                     {},
                     {{0, {{{"f", 0.05}}, {{"i", 0.03}}}}},
                     "file"},
        SpellingCase{"DigitBetweenTwoLettersStays",
                     {{"B", {{"B", 0.02}, {"b", 0.03}}},
                      {"2", {{"2", 0.02}, {"o", 0.03}}},
                      {"b", {{"b", 0.02}}}},
                     {},
                     {},
                     "B2b"},
        SpellingCase{"CutLettersJoined",
                     {{"r", {{"r", 0.05}}},
                      {"n", {{"n", 0.05}}},
                      {"a", {{"a", 0.02}}},
                      {"p", {{"p", 0.02}}}},
                     {{0, 1, {{"m", 0.08}}}},
                     {},
                     "map"},
        SpellingCase{"RejectedLetterRead",
                     {{"a", {{"a", 0.02}}},
                      {"c", {{"c", 0.02}}},
                      {"c", {{"c", 0.02}}},
                      {"u", {{"u", 0.02}}},
                      {"r", {{"r", 0.02}}},
                      {"a", {{"a", 0.02}}},
                      {"c", {{"c", 0.02}}},
                      {" ", {{"y", 0.40}, {"v", 0.45}}}},
                     {},
                     {},
                     "accuracy"}),
    [](const ::testing::TestParamInfo<SpellingCase>& info) {
        // The name becomes the test's name, so each must be unique and made only of letters,
        // digits and underscores.
        return std::string(info.param.name);
    });

TEST(SpelledWords, WordsApartAreCheckedOneByOne) {
    // "tbe" and "tben" with a word gap between them.
    std::vector<std::string> pieces = {"t", "b", "e", "t", "b", "e", "n"};
    std::vector<cv::Rect> rects;
    std::vector<ColumnReading> readings;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Letters from the fourth on move one step right. The e covers columns 36 to 51 and the
        // next t starts at 72: a gap of 20 columns, against 2 inside a word.
        rects.push_back(LetterRect(static_cast<int>(i) + (i >= 3 ? 1 : 0)));
        // Each b fits h at a loss of 0.02, so both words can be spelled, each on its own: "the"
        // and "then".
        const double own = pieces[i] == "b" ? 0.10 : 0.02;
        readings.push_back(pieces[i] == "b" ? Reading(rects.back(), {{"b", own}, {"h", 0.12}})
                                            : Reading(rects.back(), {{pieces[i], own}}));
    }
    Spell(pieces, rects, readings, kNoSplit, SmallList());
    EXPECT_EQ(pieces, (std::vector<std::string>{"t", "h", "e", "t", "h", "e", "n"}));
}

TEST(SpelledWords, OnlyInkReadPoorlyIsTriedCut) {
    // "tbe": the b read fairly (no list word without it), t and e well.
    std::vector<std::string> pieces = {"t", "b", "e"};
    std::vector<cv::Rect> rects = {LetterRect(0), LetterRect(1), LetterRect(2)};
    const std::vector<ColumnReading> readings = {Reading(rects[0], {{"t", 0.02}}),
                                                 Reading(rects[1], {{"b", 0.20}, {"6", 0.3}}),
                                                 Reading(rects[2], {{"e", 0.02}})};
    std::vector<int> cutAt;
    // Records the x of every rect the spelling asks to cut. Only the b, at x 18 and read at 0.20,
    // may be asked; t and e read at 0.02.
    const LetterSplitter split = [&](const cv::Rect& rect) {
        cutAt.push_back(rect.x);
        return std::vector<ColumnReading>{};
    };
    Spell(pieces, rects, readings, split, SmallList());
    EXPECT_EQ(cutAt, std::vector<int>{rects[1].x});
}

// The lattice kept only the cut path through an m (its first stem read as I or r): the
// narrow piece is read joined to its neighbour, though no cut of the lattice holds both.
struct JoinCase {
    const char* name;
    std::string stem;
    // Width of the left piece; the rest starts one column after it.
    int stemWidth;
    // Distance of the m reading of the stem and the rest together.
    double mDistance;
    std::string expected;
};

class CutWideLetter : public ::testing::TestWithParam<JoinCase> {};

TEST_P(CutWideLetter, IsReadJoined) {
    const JoinCase& c = GetParam();
    // For CapitalI the stem spans columns 0 to 5 and the rest 7 to 22. Their union, read as m, is
    // x 0 with width 23; a and p follow one step apart.
    const cv::Rect stem(0, 0, c.stemWidth, kCharHeight);
    const cv::Rect rest(c.stemWidth + 1, 0, 16, kCharHeight);
    const cv::Rect a(rest.x + kStep, 0, 16, kCharHeight), p(a.x + kStep, 0, 16, kCharHeight);
    std::vector<ColumnReading> cut = {Reading(stem, {{c.stem, 0.04}}), Reading(rest, {{"n", 0.05}}),
                                      Reading(a, {{"a", 0.02}}), Reading(p, {{"p", 0.02}})};
    const ColumnReading joined = Reading(stem | rest, {{"m", c.mDistance}});
    // Only the four pieces are cuts; the joined m rect is answered by the reader but never cut.
    std::vector<cv::Rect> cuts;
    for (const ColumnReading& reading : cut)
        cuts.push_back(reading.rect);
    const ColumnReader read = [&](const cv::Rect& rect) {
        for (const ColumnReading& reading : cut) {
            if (reading.rect == rect)
                return reading;
        }
        return rect == joined.rect ? joined : ColumnReading{rect, {}, {}};
    };
    std::vector<std::string> pieces = {c.stem, "n", "a", "p"};
    std::vector<cv::Rect> rects = cuts;
    SpellWords(pieces, rects, cuts, read, kNoSplit, SmallList(), kCharHeight, SpellingRules{});
    std::string text;
    for (const std::string& piece : pieces)
        text += piece;
    EXPECT_EQ(text, c.expected);
}

// An I (6 wide) or an r (10 wide) joins its rest into an m at 0.07. A D as wide as a whole letter
// stays, and so does a stem whose m reading is at 0.6.
INSTANTIATE_TEST_SUITE_P(Stems, CutWideLetter,
                         ::testing::Values(JoinCase{"CapitalI", "I", 6, 0.07, "map"},
                                           JoinCase{"SmallR", "r", 10, 0.07, "map"},
                                           JoinCase{"WideLeftPieceStays", "D", 16, 0.07, "Dnap"},
                                           JoinCase{"PoorlyReadMStays", "I", 6, 0.6, "Inap"}),
                         [](const ::testing::TestParamInfo<JoinCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SpelledWords, CutStemIsJoinedAlsoWhenTheLineShowsItWithTheLetterBefore) {
    // "camera" with the a and the m's first stem chosen as one rejected piece and the m's rest
    // read as n; the lattice also cut the a from the stem.
    WordList list;
    ASSERT_TRUE(list.Parse("lumigrab-words 1\ncamera\n"));
    const cv::Rect c(0, 0, 12, kCharHeight), a(14, 0, 12, kCharHeight), stem(27, 0, 9, kCharHeight),
        rest(37, 0, 16, kCharHeight), e(55, 0, 14, kCharHeight), r(71, 0, 10, kCharHeight),
        a2(83, 0, 14, kCharHeight);
    // a|stem (x 14, width 22) is the piece the line shows, and it reads with no class. The a
    // alone, the stem alone, and stem|rest (x 27, width 26) read as m are readings the lattice
    // also holds.
    const std::vector<ColumnReading> known = {
        Reading(c, {{"c", 0.02}}),    Reading(a | stem, {}),
        Reading(a, {{"a", 0.05}}),    Reading(stem, {{"]", 0.10}}),
        Reading(rest, {{"n", 0.05}}), Reading(stem | rest, {{"m", 0.07}}),
        Reading(e, {{"e", 0.02}}),    Reading(r, {{"r", 0.02}}),
        Reading(a2, {{"a", 0.02}})};
    const ColumnReader read = [&](const cv::Rect& rect) {
        for (const ColumnReading& reading : known) {
            if (reading.rect == rect)
                return reading;
        }
        return ColumnReading{rect, {}, {}};
    };
    const std::vector<cv::Rect> cuts = {c, a | stem, a, stem, rest, e, r, a2};
    // The rejected piece appears as a space. Spelling must split it back into the a and the stem,
    // then join the stem with the rest.
    std::vector<std::string> pieces = {"c", " ", "n", "e", "r", "a"};
    std::vector<cv::Rect> rects = {c, a | stem, rest, e, r, a2};
    SpellWords(pieces, rects, cuts, read, kNoSplit, list, kCharHeight, SpellingRules{});
    std::string text;
    for (const std::string& piece : pieces)
        text += piece;
    EXPECT_EQ(text, "camera");
}

TEST(SpelledWords, WithoutAListNothingChanges) {
    std::vector<std::string> pieces = {"t", "b", "e"};
    std::vector<cv::Rect> rects = {LetterRect(0), LetterRect(1), LetterRect(2)};
    const std::vector<ColumnReading> readings = {Reading(rects[0], {{"t", 0.02}}),
                                                 Reading(rects[1], {{"b", 0.10}, {"h", 0.11}}),
                                                 Reading(rects[2], {{"e", 0.02}})};
    WordList damaged;
    // Parse fails on the out-of-order words and leaves the list empty.
    EXPECT_FALSE(damaged.Parse("lumigrab-words 1\nthe\nbat\n"));  // out of order
    Spell(pieces, rects, readings, kNoSplit, damaged);
    // With nothing in the list, the 0.01 loss from b to h changes nothing.
    EXPECT_EQ(pieces, (std::vector<std::string>{"t", "b", "e"}));
}

}  // namespace
}  // namespace lumigrab::ocr
