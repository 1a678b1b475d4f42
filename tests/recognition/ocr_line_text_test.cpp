// Latin text from the recognized characters of a line: case and marks from height and place,
// spaces from gaps.
#include "recognition/LineText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace lumigrab::ocr {
namespace {

// A line of 40-pixel characters on the baseline y = 50.
struct Line {
    std::vector<std::string> pieces;
    std::vector<cv::Rect> rects;
    int x = 0;
    int charHeight = 40;

    // Places a character `height` high whose bottom is `drop` below the baseline, after a gap.
    Line& Add(const std::string& piece, int width, int height, int gap = 4, int drop = 0) {
        x += gap;
        pieces.push_back(piece);
        rects.emplace_back(x, 50 + drop - height, width, height);
        x += width;
        return *this;
    }
    std::string Text() const { return ComposeLineText(pieces, rects, charHeight); }
};

TEST(LineText, CaseOfSizeOnlyLettersFollowsTheirHeight) {
    Line line;
    line.Add("T", 20, 40).Add("a", 18, 28).Add("C", 18, 28).Add("c", 18, 40).Add("O", 18, 29);
    EXPECT_EQ(line.Text(), "TacCo");
}

TEST(LineText, SizeOnlyLettersStaySmallWhenTheLineHeightIsTheXHeight) {
    // A line of one word of small letters, measured no taller than its x-height.
    Line line;
    line.charHeight = 28;
    line.Add("n", 18, 28).Add("i", 8, 36).Add("n", 18, 28).Add("u", 18, 28).Add("t", 12, 34);
    line.Add("e", 18, 28).Add("s", 16, 28).Add("C", 18, 38);
    EXPECT_EQ(line.Text(), "ninutesC");
}

TEST(LineText, RoundLetterAmongDigitsIsZero) {
    Line line;
    line.Add("1", 14, 40).Add("o", 18, 40).Add("5", 18, 40);
    EXPECT_EQ(line.Text(), "105");
}

TEST(LineText, CommaAndApostropheByPlaceDotByShape) {
    Line line;
    line.Add("a", 18, 28).Add(",", 6, 12, 2, -30).Add("s", 18, 28).Add("'", 6, 12, 2, 6);
    line.Add(",", 6, 6);
    EXPECT_EQ(line.Text(), "a's,.");
}

TEST(LineText, NumbersKeepTheirDecimalPointAndZeroChineseFullStopBlurredToADot) {
    // Digits shorter than the line's 40-pixel Chinese characters; marks blurred taller than wide.
    const std::string laugh = "\xd0\xa6";
    Line decimal;
    decimal.Add(laugh, 40, 40).Add(".", 6, 9).Add("3", 18, 30).Add(".", 4, 6).Add("0", 18, 30);
    EXPECT_EQ(decimal.Text(), laugh + "\xa1\xa3" + "3.0");
    Line tick;
    tick.Add("3", 18, 30).Add("'", 4, 6, 3).Add("5", 18, 30);
    EXPECT_EQ(tick.Text(), "3.5");
    Line thousands;  // the comma hangs below the baseline
    thousands.Add("1", 14, 30).Add(",", 5, 12, 2, 6).Add("0", 18, 30).Add("0", 18, 30);
    EXPECT_EQ(thousands.Text(), "1,00");
    Line letter;  // a short o before tall digits is the letter
    letter.Add("o", 18, 22).Add("1", 14, 30).Add("2", 18, 30);
    EXPECT_EQ(letter.Text(), "o12");
}

// A tailed mark read as a quote or a comma of either width, or as another small mark, is a
// comma when it hangs at the bottom of the line (the full-width one between Chinese
// characters; the enumeration comma when no taller than wide) and stays what it is when high
// or tall.
struct MarkCase {
    const char* name;
    std::string mark;
    int drop;  // bottom of the mark below the baseline; negative is above
    std::string expected;
    int height = 12;
    int width = 6;
};

class TailedMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(TailedMark, IsACommaAtTheBottomOnly) {
    const std::string middle = "\xd6\xd0", text = "\xce\xc4";
    Line chinese;
    chinese.Add(middle, 40, 40)
        .Add(GetParam().mark, GetParam().width, GetParam().height, 2, GetParam().drop)
        .Add(text, 40, 40);
    EXPECT_EQ(chinese.Text(), middle + GetParam().expected + text);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, TailedMark,
    ::testing::Values(MarkCase{"RightQuoteLow", "\xa1\xaf", 4, "\xa3\xac"},
                      MarkCase{"LeftQuoteLow", "\xa1\xae", 0, "\xa3\xac"},
                      MarkCase{"ApostropheLow", "'", 4, "\xa3\xac"},
                      MarkCase{"AsciiCommaLow", ",", 4, "\xa3\xac"},
                      MarkCase{"RightQuoteHigh", "\xa1\xaf", -28, "\xa1\xaf"},
                      MarkCase{"FullWidthCommaHigh", "\xa3\xac", -28, "\xa3\xac"},
                      MarkCase{"SmallExclamationLow", "!", 4, "\xa3\xac"},
                      MarkCase{"SmallBracketLow", ")", 4, "\xa3\xac"},
                      MarkCase{"TallExclamation", "!", 0, "!", 30},
                      MarkCase{"SquareBackTickLow", "`", 0, "\xa1\xa2", 8, 8},
                      MarkCase{"SquareApostropheLow", "'", 2, "\xa1\xa2", 7, 6},
                      MarkCase{"SquareBackTickHigh", "`", -28, "`", 8, 8}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

// A small ring at the bottom of a line beside Chinese characters, read as a round letter or the
// digit zero, is the Chinese full stop; among Latin letters or digits it stays a letter.
struct RingCase {
    const char* name;
    std::string before, ring, after;
    int height;
    std::string expected;
};

class SmallRing : public ::testing::TestWithParam<RingCase> {};

TEST_P(SmallRing, IsTheChineseFullStopAfterChinese) {
    const RingCase& ring = GetParam();
    Line line;
    for (const std::string& piece : {ring.before, ring.ring, ring.after}) {
        if (piece == ring.ring)
            line.Add(piece, ring.height, ring.height);
        else if (!piece.empty())
            line.Add(piece, piece.size() == 2 ? 40 : 18, piece.size() == 2 ? 40 : 28);
    }
    EXPECT_EQ(line.Text(), ring.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rings, SmallRing,
    ::testing::Values(
        RingCase{"LetterAtTheEnd", "\xd6\xd0", "o", "", 12, "\xd6\xd0\xa1\xa3"},
        RingCase{"CapitalBetween", "\xd6\xd0", "O", "\xce\xc4", 14, "\xd6\xd0\xa1\xa3\xce\xc4"},
        RingCase{"ZeroBetween", "\xd6\xd0", "0", "\xce\xc4", 12, "\xd6\xd0\xa1\xa3\xce\xc4"},
        RingCase{"TallRingStays", "\xd6\xd0", "O", "\xce\xc4", 36, "\xd6\xd0O\xce\xc4"},
        RingCase{"BeforeALatinLetterStays", "\xd6\xd0", "o", "n", 12, "\xd6\xd0on"},
        RingCase{"WithoutChineseStays", "n", "o", "", 12, "no"}),
    [](const ::testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

// A dot at the bottom of a Latin line read as a wide mark (middle dot, Chinese or full-width
// full stop) is the full stop; a dot at mid-height or between Chinese characters stays.
struct DotCase {
    const char* name;
    std::string before, dot;
    int drop;
    std::string expected;
};

class WideDot : public ::testing::TestWithParam<DotCase> {};

TEST_P(WideDot, AtTheBottomOfLatinTextIsAFullStop) {
    const DotCase& dot = GetParam();
    Line line;
    line.Add(dot.before, dot.before.size() == 2 ? 40 : 18, dot.before.size() == 2 ? 40 : 28);
    line.Add(dot.dot, 6, 6, 2, dot.drop);
    EXPECT_EQ(line.Text(), dot.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Dots, WideDot,
    ::testing::Values(DotCase{"MiddleDotLow", "n", "\xa1\xa4", 0, "n."},
                      DotCase{"ChineseFullStopLow", "n", "\xa1\xa3", 1, "n."},
                      DotCase{"FullWidthFullStopLow", "n", "\xa3\xae", 0, "n."},
                      DotCase{"MiddleDotHalfWayUpTheLetters", "n", "\xa1\xa4", -11, "n\xa1\xa4"},
                      DotCase{"MiddleDotAfterChinese", "\xd6\xd0", "\xa1\xa4", 0,
                              "\xd6\xd0\xa1\xa4"}),
    [](const ::testing::TestParamInfo<DotCase>& info) { return std::string(info.param.name); });

// A small mark after a Latin letter, blurred taller than wide (6 by 10 on 40-pixel
// characters): a comma when its bottom hangs below the baseline, a full stop when it sits on
// it, whichever tailed mark the classifier took it for; high in the line an apostrophe.
struct LatinMarkCase {
    const char* name;
    std::string mark;
    int drop;  // bottom of the mark below the baseline; negative is above
    std::string expected;
};

class LatinMark : public ::testing::TestWithParam<LatinMarkCase> {};

TEST_P(LatinMark, IsAFullStopOnTheBaselineACommaBelowIt) {
    Line line;
    line.Add("n", 18, 28).Add(GetParam().mark, 6, 10, 2, GetParam().drop);
    EXPECT_EQ(line.Text(), "n" + GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Marks, LatinMark,
                         ::testing::Values(LatinMarkCase{"CommaOnBaseline", ",", 0, "."},
                                           LatinMarkCase{"CommaOnePixelBelow", ",", 1, "."},
                                           LatinMarkCase{"FullStopOnBaseline", ".", 0, "."},
                                           LatinMarkCase{"ApostropheOnBaseline", "'", 0, "."},
                                           LatinMarkCase{"LeftQuoteOnBaseline", "\xa1\xae", 0, "."},
                                           LatinMarkCase{"RightQuoteOnBaseline", "\xa1\xaf", 0,
                                                         "."},
                                           LatinMarkCase{"CommaHanging", ",", 5, ","},
                                           LatinMarkCase{"FullStopHanging", ".", 5, ","},
                                           LatinMarkCase{"RightQuoteHanging", "\xa1\xaf", 4, ","},
                                           LatinMarkCase{"CommaHigh", ",", -26, "'"}),
                         [](const ::testing::TestParamInfo<LatinMarkCase>& info) {
                             return std::string(info.param.name);
                         });

// A full-width or Chinese mark after a Latin letter is its ASCII look-alike; between Chinese
// characters it stays.
struct LookAlikeCase {
    const char* name;
    std::string mark, ascii;
};

class FullWidthMark : public ::testing::TestWithParam<LookAlikeCase> {};

TEST_P(FullWidthMark, InLatinTextIsItsAsciiLookAlike) {
    const LookAlikeCase& c = GetParam();
    Line latin;
    latin.Add("n", 18, 28).Add(c.mark, 8, 28);
    EXPECT_EQ(latin.Text(), "n" + c.ascii);
    const std::string middle = "\xd6\xd0";
    Line chinese;
    chinese.Add(middle, 40, 40).Add(c.mark, 8, 28).Add(middle, 40, 40);
    EXPECT_EQ(chinese.Text(), middle + c.mark + middle);
}

INSTANTIATE_TEST_SUITE_P(Marks, FullWidthMark,
                         ::testing::Values(LookAlikeCase{"Colon", "\xa3\xba", ":"},
                                           LookAlikeCase{"ClosingParenthesis", "\xa3\xa9", ")"},
                                           LookAlikeCase{"Semicolon", "\xa3\xbb", ";"},
                                           LookAlikeCase{"ClosingTortoiseBracket", "\xa1\xb3", "]"},
                                           LookAlikeCase{"ClosingDoubleQuote", "\xa1\xb1", "\""},
                                           LookAlikeCase{"ClosingAngleBracket", "\xa1\xb5", ">"},
                                           LookAlikeCase{"CornerBracketIsAnR", "\xa1\xb8", "r"}),
                         [](const ::testing::TestParamInfo<LookAlikeCase>& info) {
                             return std::string(info.param.name);
                         });

// Words of short letters (18 wide, 28 high) and tall ones (l, t, f: 6 or 12 wide, 40 high)
// spelled with single spaces between words.
std::string Words(const std::string& words) {
    Line line;
    int gap = 4;
    for (const char c : words) {
        if (c == ' ') {
            gap = 16;
            continue;
        }
        const bool tall = std::string_view("ltfhd").find(c) != std::string_view::npos;
        line.Add(std::string(1, c), tall ? 6 : 18, tall ? 40 : 28, gap);
        gap = 4;
    }
    return line.Text();
}

struct WordCase {
    const char* name;
    std::string read, expected;
};

class SmallLAtWordStart : public ::testing::TestWithParam<WordCase> {};

TEST_P(SmallLAtWordStart, IsTheCapitalIWhereEnglishHasNoSuchWord) {
    EXPECT_EQ(Words(GetParam().read), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Words, SmallLAtWordStart,
                         ::testing::Values(WordCase{"BeforeN", "ln an", "In an"},
                                           WordCase{"BeforeT", "at lt", "at It"},
                                           WordCase{"Alone", "as l am", "as I am"},
                                           WordCase{"BeforeAVowelStays", "la an", "la an"},
                                           WordCase{"DoubleStays", "llama", "llama"},
                                           WordCase{"InsideAWordStays", "held", "held"}),
                         [](const ::testing::TestParamInfo<WordCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(LineText, MarksFollowTheBaselineOfATurnedLine) {
    // Each letter 5 pixels lower than the one before; a comma hangs below the first ones,
    // far above where the line's lower end sits.
    Line line;
    line.Add("n", 18, 28).Add(",", 6, 12, 2, 9);
    for (int i = 2; i < 12; ++i)
        line.Add("n", 18, 28, 4, 5 * i);
    EXPECT_EQ(line.Text(), "n," + std::string(10, 'n'));
}

// A speck read as a mark: broken off the letter it touches when no more than an eighth of the
// character height either way, a mark of its own when larger or apart from letters.
struct SpeckCase {
    const char* name;
    std::string mark;
    int width, height, gap, drop;
    std::string expected;
};

class Speck : public ::testing::TestWithParam<SpeckCase> {};

TEST_P(Speck, TouchingALetterIsPartOfIt) {
    const SpeckCase& speck = GetParam();
    Line line;
    line.Add("a", 18, 28, 4);
    line.Add(speck.mark, speck.width, speck.height, 16, speck.drop);
    line.Add("W", 34, 38, speck.gap);
    EXPECT_EQ(line.Text(), speck.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Specks, Speck,
    ::testing::Values(SpeckCase{"HighTouching", "'", 1, 4, 2, -30, "a W"},
                      SpeckCase{"LowTouching", ".", 3, 3, 1, 0, "a W"},
                      SpeckCase{"HighApart", "'", 1, 4, 12, -30, "a 'W"},
                      SpeckCase{"ApostropheTouching", "'", 4, 9, 2, -30, "a 'W"},
                      SpeckCase{"FullStopTouching", ".", 6, 6, 2, 0, "a .W"}),
    [](const ::testing::TestParamInfo<SpeckCase>& info) { return std::string(info.param.name); });

// The small r cut into its stem, read as a short one, and its arm, alone or joined to a comma
// below it and read as another mark.
struct CutRCase {
    const char* name;
    int oneHeight;
    std::string after;  // the piece after the one, empty for none
    int afterGap;
    std::string expected;
};

class CutR : public ::testing::TestWithParam<CutRCase> {};

TEST_P(CutR, ShortOneEndingASmallWordIsTheR) {
    const CutRCase& cut = GetParam();
    Line line;
    line.Add("p", 18, 38, 4, 10).Add("e", 18, 28).Add("1", 8, cut.oneHeight);
    if (cut.after == "a")
        line.Add(cut.after, 18, 28, cut.afterGap);
    else if (!cut.after.empty())  // the arm and the comma: from the letters' top to below
        line.Add(cut.after, 10, 34, cut.afterGap, 6);
    EXPECT_EQ(line.Text(), cut.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, CutR,
    ::testing::Values(CutRCase{"AtLineEnd", 28, "", 0, "per"},
                      CutRCase{"BeforeAWordGap", 28, "a", 16, "per a"},
                      CutRCase{"ArmAndCommaAsSemicolon", 28, ";", 1, "per,"},
                      CutRCase{"ArmAndCommaAsBracket", 28, "\xa1\xb3", 1, "per,"},
                      CutRCase{"TallOneStays", 38, "", 0, "pe1"},
                      CutRCase{"InsideAWordStays", 28, "a", 2, "pe1a"},
                      CutRCase{"BeforeARejectedLetterStays", 28, " ", 1, "pe1"}),
    [](const ::testing::TestParamInfo<CutRCase>& info) { return std::string(info.param.name); });

TEST(LineText, BracketInsideAWordIsASmallL) {
    Line inside;
    inside.Add("o", 18, 28).Add("]", 6, 40).Add("e", 18, 28);
    EXPECT_EQ(inside.Text(), "ole");
    Line closing;
    closing.Add("e", 18, 28).Add("]", 6, 40);
    EXPECT_EQ(closing.Text(), "e]");
}

TEST(LineText, WideGapsBetweenLatinCharactersAreWordSpaces) {
    Line line;
    line.Add("a", 18, 28).Add("n", 18, 28, 3).Add("d", 18, 40, 16).Add("|", 4, 40, 3);
    EXPECT_EQ(line.Text(), "an dl");
    // A full-width quote hanging low after a word is written as a comma, which the next word
    // follows after its space.
    Line comma;
    comma.Add("a", 18, 28).Add("\xa1\xaf", 6, 12, 2, 4).Add("b", 18, 40, 16);
    EXPECT_EQ(comma.Text(), "a, b");
}

TEST(LineText, ChineseCharactersAndRejectedItemsGetNoSpaces) {
    Line line;
    line.Add("\xd6\xd0", 40, 40).Add(" ", 20, 30, 30).Add("\xce\xc4", 40, 40, 30);
    EXPECT_EQ(line.Text(), "\xd6\xd0\xce\xc4");
}

TEST(LineText, LoneCharacterWideDashIsChineseOneDoubleDashStays) {
    const std::string dash = "\xa1\xaa", one = "\xd2\xbb", middle = "\xd6\xd0";
    Line line;
    line.Add(dash, 38, 3).Add(middle, 40, 40).Add(dash, 40, 3).Add(dash, 40, 3, 0);
    EXPECT_EQ(line.Text(), one + middle + dash + dash);
}

TEST(LineText, UnderscoreBetweenChineseCharactersIsOneSmallEnclosureIsMouth) {
    const std::string one = "\xd2\xbb", middle = "\xd6\xd0", enclosure = "\xe0\xed",
                      mouth = "\xbf\xda";
    Line line;
    line.Add(middle, 40, 40).Add("_", 34, 3, 4, -18).Add(middle, 40, 40);
    line.Add(enclosure, 28, 28, 4, -4).Add(enclosure, 40, 40);
    EXPECT_EQ(line.Text(), middle + one + middle + mouth + enclosure);
}

}  // namespace
}  // namespace lumigrab::ocr
