// Conversions between GBK, UTF-8 and UTF-16, and the code-page tests.
#include <gtest/gtest.h>

#include <string>

#include "util/StringAndFilePro.h"

namespace lumigrab {
namespace {

using Pro = CStringAndFilePro;

// "中文档案" (Chinese for "document file") in each encoding.
const std::u16string kChineseUtf16 = u"中文档案";
// Twelve bytes, three per character; with its terminator it needs 13.
const std::string kChineseUtf8 = "\xE4\xB8\xAD\xE6\x96\x87\xE6\xA1\xA3\xE6\xA1\x88";
// Eight bytes, two per character; with its terminator it needs 9.
const std::string kChineseGbk = "\xD6\xD0\xCE\xC4\xB5\xB5\xB0\xB8";

// Calling with no code page gives the same bytes as code page 936, so the default here is GBK.
TEST(ConvertWChar2Char, EncodesChineseInGbkAsTheAnsiCodePage) {
    char buffer[16];
    ASSERT_EQ(Pro::ConvertWChar2Char(kChineseUtf16.c_str(), buffer, sizeof buffer),
              Pro::kConvertOk);
    EXPECT_EQ(std::string(buffer), kChineseGbk);
    ASSERT_EQ(Pro::ConvertWChar2Char(kChineseUtf16.c_str(), buffer, sizeof buffer, 936),
              Pro::kConvertOk);
    EXPECT_EQ(std::string(buffer), kChineseGbk);
}

TEST(ConvertWChar2Char, EncodesUtf8ForCodePage65001) {
    char buffer[32];
    ASSERT_EQ(Pro::ConvertWChar2Char(kChineseUtf16.c_str(), buffer, sizeof buffer, 65001),
              Pro::kConvertOk);
    EXPECT_EQ(std::string(buffer), kChineseUtf8);
}

// The size argument governs, not the array: 8 bytes of GBK plus the terminator need 9, so 8 is
// refused and 9 is accepted.
TEST(ConvertWChar2Char, NeedsRoomForTheTerminator) {
    char buffer[9];
    EXPECT_EQ(Pro::ConvertWChar2Char(kChineseUtf16.c_str(), buffer, 8), Pro::kConvertFailed);
    EXPECT_EQ(Pro::ConvertWChar2Char(kChineseUtf16.c_str(), buffer, 9), Pro::kConvertOk);
}

// On a lossy conversion the buffer is set to the empty string rather than left as it was.
TEST(ConvertWChar2Char, CharacterWithoutGbkFormIsNotFaithfulAndEmptiesTheBuffer) {
    char buffer[16] = "untouched";
    // U+1F600 (an emoji) has no GBK form.
    EXPECT_EQ(Pro::ConvertWChar2Char(u"a\U0001F600b", buffer, sizeof buffer),
              Pro::kConvertNotFaithful);
    EXPECT_STREQ(buffer, "");
}

// A high surrogate with no low surrogate after it cannot become UTF-8.
TEST(ConvertWChar2Char, UnpairedSurrogateIsNotFaithfulInUtf8) {
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    char buffer[16];
    EXPECT_EQ(Pro::ConvertWChar2Char(lone, buffer, sizeof buffer, 65001), Pro::kConvertNotFaithful);
    EXPECT_STREQ(buffer, "");
}

// A single U+FFFD converts normally; only two in a row give kConvertNotFaithful.
TEST(ConvertWChar2Char, TwoReplacementCharactersInARowAreReportedNotFaithful) {
    char buffer[16];
    EXPECT_EQ(Pro::ConvertWChar2Char(u"x\uFFFD\uFFFD", buffer, sizeof buffer, 65001),
              Pro::kConvertNotFaithful);
    EXPECT_EQ(Pro::ConvertWChar2Char(u"x\uFFFD", buffer, sizeof buffer, 65001), Pro::kConvertOk);
}

TEST(ConvertWChar2Char, UnknownCodePageOrAbsentTextFails) {
    char buffer[16];
    EXPECT_EQ(Pro::ConvertWChar2Char(u"abc", buffer, sizeof buffer, 99999), Pro::kConvertFailed);
    EXPECT_EQ(Pro::ConvertWChar2Char(nullptr, buffer, sizeof buffer), Pro::kConvertFailed);
}

// The size counts char16_t units: four characters plus the terminator make 5.
TEST(ConvertChar2WChar, DecodesGbkAndUtf8) {
    char16_t buffer[8];
    ASSERT_EQ(Pro::ConvertChar2WChar(kChineseGbk.c_str(), buffer, 5), Pro::kConvertOk);
    EXPECT_EQ(std::u16string(buffer), kChineseUtf16);
    ASSERT_EQ(Pro::ConvertChar2WChar(kChineseUtf8.c_str(), buffer, 5, 65001), Pro::kConvertOk);
    EXPECT_EQ(std::u16string(buffer), kChineseUtf16);
}

// Four units leave no room for the terminator; the emoji needs two units plus one, so 2 is refused
// and 3 is accepted.
TEST(ConvertChar2WChar, CountsTheBufferInUtf16UnitsWithTerminator) {
    char16_t buffer[8];
    EXPECT_EQ(Pro::ConvertChar2WChar(kChineseGbk.c_str(), buffer, 4), Pro::kConvertFailed);
    // A character outside the basic plane takes two units.
    EXPECT_EQ(Pro::ConvertChar2WChar("\xF0\x9F\x98\x80", buffer, 2, 65001), Pro::kConvertFailed);
    ASSERT_EQ(Pro::ConvertChar2WChar("\xF0\x9F\x98\x80", buffer, 3, 65001), Pro::kConvertOk);
    EXPECT_EQ(std::u16string(buffer), u"\U0001F600");
}

// Unlike the wide-to-narrow direction, undecodable input is replaced with U+FFFD and still returns
// kConvertOk.
TEST(ConvertChar2WChar, InvalidBytesBecomeReplacementCharacters) {
    char16_t buffer[8];
    ASSERT_EQ(Pro::ConvertChar2WChar("a\xFF"
                                     "b",
                                     buffer, 8, 65001),
              Pro::kConvertOk);
    EXPECT_EQ(std::u16string(buffer), u"a\uFFFDb");
}

TEST(GbkUtf8, ChineseTextRoundTrips) {
    char utf8[32];
    char gbk[32];
    ASSERT_TRUE(Pro::GBK2UTF8(kChineseGbk.c_str(), utf8, sizeof utf8));
    EXPECT_EQ(std::string(utf8), kChineseUtf8);
    ASSERT_TRUE(Pro::UTF82GBK(utf8, gbk, sizeof gbk));
    EXPECT_EQ(std::string(gbk), kChineseGbk);
}

TEST(GbkUtf8, MixedAsciiAndChineseRoundTrips) {
    const std::string utf8 = "Scan 2024-05-01 \xE5\x90\x88\xE5\x90\x8C.pdf";  // "合同" (contract)
    char gbk[64];
    char back[64];
    ASSERT_TRUE(Pro::UTF82GBK(utf8.c_str(), gbk, sizeof gbk));
    EXPECT_EQ(std::string(gbk), "Scan 2024-05-01 \xBA\xCF\xCD\xAC.pdf");
    ASSERT_TRUE(Pro::GBK2UTF8(gbk, back, sizeof back));
    EXPECT_EQ(std::string(back), utf8);
}

// The 8 GBK bytes become 12 UTF-8 bytes plus the terminator, 13 in all, so a 12-byte buffer is
// refused and emptied; a size of 0 is refused too.
TEST(GbkUtf8, TooSmallBufferFailsWithEmptyText) {
    char utf8[12] = "untouched";
    EXPECT_FALSE(Pro::GBK2UTF8(kChineseGbk.c_str(), utf8, sizeof utf8));  // needs 13
    EXPECT_STREQ(utf8, "");
    EXPECT_FALSE(Pro::GBK2UTF8(kChineseGbk.c_str(), utf8, 0));
}

// Each failure leaves an empty string, whether the input has a character with no GBK form, an
// incomplete GBK pair or broken UTF-8.
TEST(GbkUtf8, TextThatCannotConvertFaithfullyFails) {
    char buffer[32] = "untouched";
    EXPECT_FALSE(Pro::UTF82GBK("smile \xF0\x9F\x98\x80", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(Pro::GBK2UTF8("\xD6", buffer, sizeof buffer));   // a lead byte without trail
    EXPECT_FALSE(Pro::UTF82GBK("\xC3(", buffer, sizeof buffer));  // broken UTF-8
}

// Converts from the fourth argument's code page to the fifth's; kAnsiCodePage gives the GBK bytes
// seen with the default above, and an unknown target page returns false.
TEST(ConvertACP, ConvertsBetweenNamedCodePages) {
    char buffer[32];
    ASSERT_TRUE(Pro::ConvertACP("caf\xC3\xA9", buffer, sizeof buffer, 65001, 1252));
    EXPECT_EQ(std::string(buffer), "caf\xE9");
    ASSERT_TRUE(
        Pro::ConvertACP(kChineseUtf8.c_str(), buffer, sizeof buffer, 65001, Pro::kAnsiCodePage));
    EXPECT_EQ(std::string(buffer), kChineseGbk);
    EXPECT_FALSE(Pro::ConvertACP("abc", buffer, sizeof buffer, 65001, 12345678));
}

// One text and the expected answers of the four classifiers, so each case checks all four on the
// same input.
struct DetectionCase {
    const char* name;
    std::string text;
    int checkAcp;
    bool utf8;
    bool gbk;
    bool ascii;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const DetectionCase& c, std::ostream* os) {
    *os << c.name;
}

class CodePageDetection : public testing::TestWithParam<DetectionCase> {};

TEST_P(CodePageDetection, ClassifiesText) {
    const DetectionCase& c = GetParam();
    EXPECT_EQ(Pro::CheckACP(c.text.c_str()), c.checkAcp);
    EXPECT_EQ(Pro::is_str_utf8(c.text.c_str()), c.utf8);
    EXPECT_EQ(Pro::IsGBK(c.text.c_str()), c.gbk);
    EXPECT_EQ(Pro::IsASCII(c.text.c_str()), c.ascii);
}

// The last argument names each instance after its name field, so failures report as
// Texts/CodePageDetection.ClassifiesText/LoneFF and so on; the table shows CheckACP giving -1 for
// some texts that IsGBK accepts.
INSTANTIATE_TEST_SUITE_P(
    Texts, CodePageDetection,
    testing::Values(DetectionCase{"Empty", "", 65001, false, false, true},
                    DetectionCase{"Ascii", "scan_001.jpg", 65001, true, true, true},
                    DetectionCase{"ChineseUtf8", kChineseUtf8, 65001, true, false, false},
                    DetectionCase{"ChineseGbk", kChineseGbk, 936, false, true, false},
                    DetectionCase{"EuroSignGbk", "\x80", 936, false, true, false},
                    DetectionCase{"GbkCutInsidePair", "\xD6\xD0\xCE", -1, false, false, false},
                    DetectionCase{"Utf8CutInsideSequence", "\xE4\xB8", 936, false, true, false},
                    // Not UTF-8, but valid GBK pairs.
                    DetectionCase{"OverlongUtf8", "\xC0\xAF", 936, false, true, false},
                    DetectionCase{"EncodedSurrogate", "\xED\xA0\x80", 936, false, true, false},
                    DetectionCase{"BeyondUnicode", "\xF4\x90\x80\x80", 936, false, true, false},
                    DetectionCase{"FiveByteForm", "\xF8\x88\x80\x80\x80", 936, false, true, false},
                    // The structure test ends at a lead 0xFF with true.
                    DetectionCase{"LoneFF", "a\xFF", -1, false, true, false},
                    // Pairs of the structure that glibc's GBK table leaves out.
                    DetectionCase{"UserDefinedArea", "\xAA\xA1", -1, false, true, false},
                    DetectionCase{"PairFE50", "\xFE\x50", -1, false, true, false},
                    DetectionCase{"TrailOutOfRange", "\x81\x7F", -1, false, false, false}),
    [](const testing::TestParamInfo<DetectionCase>& info) { return info.param.name; });

// A null pointer is not classified as anything; even IsASCII, which is true for the empty string,
// returns false here.
TEST(CodePageDetection, AbsentTextIsNothing) {
    EXPECT_EQ(Pro::CheckACP(nullptr), -1);
    EXPECT_FALSE(Pro::is_str_utf8(nullptr));
    EXPECT_FALSE(Pro::IsGBK(nullptr));
    EXPECT_FALSE(Pro::IsASCII(nullptr));
}

}  // namespace
}  // namespace lumigrab
