// Splitting and the number and letter tests of CStringAndFilePro.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/StringAndFilePro.h"

namespace lumigrab {
namespace {

using Pro = CStringAndFilePro;

// This uses GetSplitedString's two-call protocol. The first call, with nullptr, reports a size
// that includes the terminator; the second call fills a buffer of that size. The '#' fill would
// expose characters that were never written, and resize(size - 1) drops the terminator.
std::vector<std::u16string> PartsOf(const Pro& pro, unsigned count) {
    std::vector<std::u16string> parts;
    for (unsigned i = 0; i < count; ++i) {
        std::size_t size = 0;
        EXPECT_EQ(pro.GetSplitedString(i, nullptr, size), 0);
        std::u16string part(size, u'#');
        EXPECT_EQ(pro.GetSplitedString(i, part.data(), size), 0);
        part.resize(size - 1);
        parts.push_back(part);
    }
    return parts;
}

struct SplitCase {
    const char* name;
    const char16_t* text;
    const char16_t* separator;
    std::vector<std::u16string> parts;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class SpliteString : public testing::TestWithParam<SplitCase> {};

// The count SpliteString returns must equal the number of parts, and each part is read back by
// index.
TEST_P(SpliteString, GivesTheParts) {
    const SplitCase& c = GetParam();
    Pro pro;
    const unsigned count = pro.SpliteString(c.text, c.separator);
    EXPECT_EQ(count, c.parts.size());
    EXPECT_EQ(PartsOf(pro, count), c.parts);
}

// Any character of the separator text ends a part, and then as many characters as the separator's
// length are skipped. Take "a;b,c" with ",;": ';' ends "a" and the skip of two lands on ','. That
// ',' ends an empty part, and the next skip of two passes the end, leaving a final empty part. An
// empty separator never matches, so the whole text is one part.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpliteString,
    testing::Values(SplitCase{"TrailingSeparator", u"a|b|", u"|", {u"a", u"b", u""}},
                    SplitCase{"NoSeparator", u"no separator", u"|", {u"no separator"}},
                    SplitCase{"Chinese", u"扫描,文档", u",", {u"扫描", u"文档"}},
                    // Any character of the separator text matches; the skip is its length.
                    SplitCase{"TwoCharacterSeparator", u"a, b, c", u", ", {u"a", u"b", u"c"}},
                    SplitCase{"SkipCoversTheSeparatorLength", u"a;b,c", u",;", {u"a", u"", u""}},
                    // A separator character standing last: the skip stops at the end.
                    SplitCase{"SkipStopsAtTheEnd", u"a,", u", ", {u"a", u""}},
                    SplitCase{"EmptySeparator", u"abc", u"", {u"abc"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

// Empty text returns 0 but leaves the earlier parts readable, so a count of 0 does not mean the
// parts were cleared.
TEST(SpliteStringState, EmptyTextKeepsTheLastParts) {
    Pro pro;
    ASSERT_EQ(pro.SpliteString(u"x/y", u"/"), 2u);
    EXPECT_EQ(pro.SpliteString(u"", u"/"), 0u);
    EXPECT_EQ(PartsOf(pro, 2), (std::vector<std::u16string>{u"x", u"y"}));
}

// Copy construction and assignment give each object its own parts. Re-splitting the original does
// not change the assigned object.
TEST(SpliteStringState, CopiesOwnTheirParts) {
    Pro original;
    original.SpliteString(u"1-2-3", u"-");
    Pro assigned;
    assigned = original;
    {
        // The copy is destroyed inside the block before the original is used again, so storage
        // shared with the original would show up here.
        const Pro copy(original);
        EXPECT_EQ(PartsOf(copy, 3), (std::vector<std::u16string>{u"1", u"2", u"3"}));
    }
    original.SpliteString(u"z", u"-");
    EXPECT_EQ(PartsOf(assigned, 3), (std::vector<std::u16string>{u"1", u"2", u"3"}));
    EXPECT_EQ(PartsOf(original, 1), std::vector<std::u16string>{u"z"});
}

// The index is checked before the buffer. Index 0 is out of range before any split, and index 2 is
// out of range for two parts. The size must include the terminator: "abc" needs 4, and a size of 3
// fails without touching the buffer.
TEST(GetSplitedString, ChecksIndexAndBufferSize) {
    Pro pro;
    std::size_t size = 0;
    EXPECT_EQ(pro.GetSplitedString(0, nullptr, size), Pro::kSplitIndexOutOfRange);
    ASSERT_EQ(pro.SpliteString(u"abc|d", u"|"), 2u);
    EXPECT_EQ(pro.GetSplitedString(2, nullptr, size), Pro::kSplitIndexOutOfRange);
    char16_t buffer[4] = {u'#', u'#', u'#', u'#'};
    size = 3;
    EXPECT_EQ(pro.GetSplitedString(0, buffer, size), Pro::kSplitBufferTooSmall);
    EXPECT_EQ(buffer[0], u'#');
    size = 4;
    EXPECT_EQ(pro.GetSplitedString(0, buffer, size), 0);
    EXPECT_EQ(std::u16string(buffer), u"abc");
}

struct NumberCase {
    const char* name;
    const char* text;
    bool number;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class IsNumber : public testing::TestWithParam<NumberCase> {};

// Each row is widened char by char, and the narrow and wide overloads must agree.
TEST_P(IsNumber, NarrowAndWideAgree) {
    const NumberCase& c = GetParam();
    const std::string narrow(c.text);
    const std::u16string wide(narrow.begin(), narrow.end());
    EXPECT_EQ(Pro::IsNumber(c.text), c.number) << c.text;
    EXPECT_EQ(Pro::IsNumber(wide.c_str()), c.number) << c.text;
}

// The rules shown: an optional single leading '+' or '-' followed by at least one ASCII digit; a
// sign alone fails; a '.' or space fails. Empty text counts as a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsNumber,
    testing::Values(NumberCase{"Empty", "", true}, NumberCase{"Zero", "0", true},
                    NumberCase{"Digits", "12345", true}, NumberCase{"LoneMinus", "-", false},
                    NumberCase{"LonePlus", "+", false}, NumberCase{"Negative", "-7", true},
                    NumberCase{"Positive", "+42", true}, NumberCase{"MinusInside", "4-2", false},
                    NumberCase{"TwoMinuses", "--1", false}, NumberCase{"Decimal", "1.5", false},
                    NumberCase{"LeadingSpace", " 1", false}),
    [](const testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

// Only ASCII '0'..'9' count as digits. A null pointer gives false, while empty text gives true.
TEST(IsNumber, FullWidthDigitsAreNotDigits) {
    EXPECT_FALSE(Pro::IsNumber(u"１２"));
    EXPECT_FALSE(Pro::IsNumber(static_cast<const char*>(nullptr)));
}

// Text passes when every character is an ASCII letter or appears in the second argument. A null
// list allows letters only, and empty text passes. Non-ASCII characters pass only when they are
// listed.
TEST(IsLetters, AsciiLettersOrAllowedCharacters) {
    EXPECT_TRUE(Pro::IsLetters("", nullptr));
    EXPECT_TRUE(Pro::IsLetters("AbcZ", nullptr));
    EXPECT_FALSE(Pro::IsLetters("Ab1", nullptr));
    EXPECT_TRUE(Pro::IsLetters("Ab_1", "_0123456789"));
    EXPECT_FALSE(Pro::IsLetters("a b", "_"));
    EXPECT_FALSE(Pro::IsLetters(u"文档", nullptr));
    EXPECT_TRUE(Pro::IsLetters(u"Doc文档", u"文档"));
}

}  // namespace
}  // namespace lumigrab
