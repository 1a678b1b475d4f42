/*
 * Checks the in-memory INI model: Parse turns text into a document, Find returns an optional
 * value, Get returns a plain string, Set edits or adds a key, and Serialize writes the text back.
 * The read cases pin down the lookup rules: section and key names match without regard to case,
 * names and values are trimmed, matching quotes are removed and the first match wins. They also
 * cover line endings, byte-order marks, and the cut of long values to 259 code points. The write
 * tests check that untouched lines keep their exact bytes, where new keys and sections go, which
 * names Set refuses, and that each written value reads back unchanged.
 */
#include "app/IniDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace lumigrab {
namespace {

// Number of code points in valid UTF-8.
std::size_t CodePoints(const std::string& text) {
    // Counts every byte that is not a UTF-8 continuation byte (bit pattern 10xxxxxx), so each code
    // point adds exactly one whatever its length; the four-byte sequence used below counts once.
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// Concatenates unit the given number of times; a multi-byte unit stays whole, so Repeat("中", 259)
// holds 259 code points in 777 bytes.
std::string Repeat(const std::string& unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}

// One lookup: the text to parse, the section and key asked for, and what Find must return, where
// std::nullopt means the key is absent; name becomes the generated test's suffix.
struct ReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

class IniDocumentReadTest : public ::testing::TestWithParam<ReadCase> {};

// Compares Find's optional as a whole, so a present but empty value and an absent key are told
// apart.
TEST_P(IniDocumentReadTest, FindsValueByPrivateProfileRules) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(IniDocument::Parse(c.file).Find(c.section, c.key), c.expected);
}

// KeyFoundInRepeatedSection shows that the search goes on past a first [S] lacking A into a later
// [s], while FirstOfRepeatedSectionsWins shows that the earlier one wins when both hold A.
// InvalidUtf8BecomesReplacement turns each of the two bad bytes into its own three-byte
// replacement character. NulEndsValue passes an explicit length of 12 so the string really keeps
// the NUL and the bytes after it. The final lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniDocumentReadTest,
    ::testing::Values(
        ReadCase{"SectionAndKeyIgnoreCase", "[Image]\nJpgQuality=90\n", "IMAGE", "JPGQUALITY",
                 "90"},
        ReadCase{"MissingKey", "[IMAGE]\nA=1\n", "IMAGE", "B", std::nullopt},
        ReadCase{"MissingSection", "[IMAGE]\nA=1\n", "FILE", "A", std::nullopt},
        ReadCase{"EmptyValueIsPresent", "[S]\nA=\n", "S", "A", ""},
        ReadCase{"TrimsNamesAndValues", "  [ S ]  \n\t A \t=  v w \t\n", "S", "A", "v w"},
        ReadCase{"RemovesMatchingDoubleQuotes", "[S]\nA=\" padded \"\n", "S", "A", " padded "},
        ReadCase{"RemovesMatchingSingleQuotes", "[S]\nA='x'\n", "S", "A", "x"},
        ReadCase{"KeepsUnmatchedQuotes", "[S]\nA=\"x'\n", "S", "A", "\"x'"},
        ReadCase{"ValueKeepsLaterEquals", "[S]\nA=b=c;d\n", "S", "A", "b=c;d"},
        ReadCase{"FirstDuplicateWins", "[S]\nA=first\nA=second\n", "S", "A", "first"},
        ReadCase{"KeyFoundInRepeatedSection", "[S]\nB=1\n[T]\nA=t\n[s]\nA=late\n", "S", "A",
                 "late"},
        ReadCase{"FirstOfRepeatedSectionsWins", "[S]\nA=early\n[s]\nA=late\n", "S", "A", "early"},
        ReadCase{"KeysBeforeAnySectionBelongToNone", "A=1\n[S]\n", "S", "A", std::nullopt},
        ReadCase{"CommentIsNoKey", "[S]\n;A=1\n", "S", "A", std::nullopt},
        ReadCase{"CrLfLineEnds", "[S]\r\nA=1\r\nB=2\r\n", "S", "B", "2"},
        ReadCase{"StrayCarriageReturnsAtLineEnd", "[S]\r\r\nA=1\r\r\n", "S", "A", "1"},
        ReadCase{"RepeatedByteOrderMarksIgnored", "\xEF\xBB\xBF\xEF\xBB\xBF[S]\nA=1\n", "S", "A",
                 "1"},
        ReadCase{"ByteOrderMarkIgnored", "\xEF\xBB\xBF[S]\nA=1\n", "S", "A", "1"},
        ReadCase{"NoFinalLineBreak", "[S]\nA=1", "S", "A", "1"},
        ReadCase{"GarbageLinesIgnored", "[S\nnonsense\n=x\n[]\n[S]\nA=1\n", "S", "A", "1"},
        ReadCase{"InvalidUtf8BecomesReplacement", "[S]\nA=a\xFF\xC3z\n", "S", "A",
                 "a\xEF\xBF\xBD\xEF\xBF\xBDz"},
        ReadCase{"NulEndsValue", std::string("[S]\nA=ab\0cd\n", 12), "S", "A", "ab"},
        ReadCase{"ChineseText", "[水印]\n名称=中文 文本\n", "水印", "名称", "中文 文本"}),
    [](const auto& info) { return std::string(info.param.name); });

// 300 ASCII letters keep their first 259 bytes, and 300 three-byte characters keep 259 whole ones,
// which is 777 bytes.
TEST(IniDocumentTest, CutsLongValuesTo259CodePoints) {
    const std::string ascii = Repeat("a", 300);
    EXPECT_EQ(IniDocument::Parse("[S]\nA=" + ascii + "\n").Get("S", "A"), ascii.substr(0, 259));

    // Three bytes per character: the cut counts characters and never splits one.
    const std::string chinese = Repeat("中", 300);
    const std::string read = IniDocument::Parse("[S]\nA=" + chinese + "\n").Get("S", "A");
    EXPECT_EQ(read, Repeat("中", 259));

    // 258 letters plus one four-byte character make exactly 259 code points, so the cut falls
    // right after that character and drops only "tail"; a cut at byte 259 would have kept just its
    // first byte.
    const std::string mixed = Repeat("a", 258) + "\xF0\x9F\x93\x84" + "tail";
    const std::string cut = IniDocument::Parse("[S]\nA=" + mixed + "\n").Get("S", "A");
    EXPECT_EQ(CodePoints(cut), 259u);
    EXPECT_EQ(cut, Repeat("a", 258) + "\xF0\x9F\x93\x84");
}

// Builds a 4 MiB line (4 << 20 = 4,194,304 bytes) for Huge, then a line of all 256 byte values,
// which itself holds a NUL, a line feed and a carriage return, and then a repeated [S] and a [T].
TEST(IniDocumentTest, LineOfMegabytesAndBinaryBytesDoNotDisturbOtherKeys) {
    std::string binary;
    for (int byte = 0; byte < 256; ++byte)
        binary += static_cast<char>(byte);
    const std::string file = "[S]\nHuge=" + std::string(4 << 20, 'x') + "\n" + binary +
                             "\n[S]\nAfter=ok\n[T]\nBin=" + binary + "\n";
    const IniDocument document = IniDocument::Parse(file);
    // Huge is cut like any long value. After, which sits in the repeated [S] past the binary
    // bytes, proves the parser resumes cleanly on later lines. Bin gets only an upper bound, since
    // its value depends on how the NUL and control bytes end it.
    EXPECT_EQ(CodePoints(document.Get("S", "Huge")), 259u);
    EXPECT_EQ(document.Get("S", "After"), "ok");
    EXPECT_LE(CodePoints(document.Get("T", "Bin")), 259u);
}

// Only the A line changes. The comment, the line with blanks around =, the garbage line and the
// blank line come back byte for byte, so the document must keep the original text of every line it
// does not edit.
TEST(IniDocumentTest, UntouchedLinesSurviveARewriteByteForByte) {
    const std::string file = "; comment\n[Other]\nmine = kept as is \ngarbage line\n\n[S]\nA=1\n";
    IniDocument document = IniDocument::Parse(file);
    ASSERT_TRUE(document.Set("S", "A", "2"));
    EXPECT_EQ(document.Serialize(),
              "; comment\n[Other]\nmine = kept as is \ngarbage line\n\n[S]\nA=2\n");
}

// B lands right after A=1 in the first [S], not in the later [s], and the blank line that
// separated [S] from [T] stays after it.
TEST(IniDocumentTest, SetAddsKeyToEndOfFirstMatchingSection) {
    IniDocument document = IniDocument::Parse("[S]\nA=1\n\n[T]\nX=1\n[s]\nC=3\n");
    ASSERT_TRUE(document.Set("S", "B", "2"));
    EXPECT_EQ(document.Serialize(), "[S]\nA=1\nB=2\n\n[T]\nX=1\n[s]\nC=3\n");
}

// A missing section is appended after one blank line, and the second Set finds the new [New] and
// adds L under it. An empty document gets the section with no blank line before it.
TEST(IniDocumentTest, SetAddsMissingSectionAtEnd) {
    IniDocument document = IniDocument::Parse("[S]\nA=1\n");
    ASSERT_TRUE(document.Set("New", "K", "v"));
    ASSERT_TRUE(document.Set("New", "L", "w"));
    EXPECT_EQ(document.Serialize(), "[S]\nA=1\n\n[New]\nK=v\nL=w\n");

    IniDocument empty;
    ASSERT_TRUE(empty.Set("S", "A", "1"));
    EXPECT_EQ(empty.Serialize(), "[S]\nA=1\n");
}

// a=1 matches A regardless of case and is rewritten with the key as Set was given it. The later
// A=2 and the A=3 under the repeated [S] are removed, though that [S] header stays; A under [T] is
// untouched.
TEST(IniDocumentTest, SetReplacesFirstOccurrenceAndDropsLaterDuplicates) {
    IniDocument document = IniDocument::Parse("[S]\na=1\nB=x\nA=2\n[T]\nA=other\n[S]\nA=3\n");
    ASSERT_TRUE(document.Set("S", "A", "new"));
    EXPECT_EQ(document.Serialize(), "[S]\nA=new\nB=x\n[T]\nA=other\n[S]\n");
}

// Each refused name contains, or starts with, a character the read rules give a meaning to: a
// closing bracket, =, a line break, a leading [ or ;, or a leading blank that trimming would drop.
// Every refusal leaves the document empty.
TEST(IniDocumentTest, SetRefusesNamesThatCannotBeWritten) {
    IniDocument document;
    EXPECT_FALSE(document.Set("", "A", "v"));
    EXPECT_FALSE(document.Set("S", "", "v"));
    EXPECT_FALSE(document.Set("S]", "A", "v"));
    EXPECT_FALSE(document.Set("S", "A=B", "v"));
    EXPECT_FALSE(document.Set("S", "A\nB", "v"));
    EXPECT_FALSE(document.Set("S", "[A", "v"));
    EXPECT_FALSE(document.Set("S", ";A", "v"));
    EXPECT_FALSE(document.Set("S", " A", "v"));
    EXPECT_EQ(document.Serialize(), "");
}

// Going by the expected reread text, each line feed and carriage return in a value is written as a
// space, so the [S] and FOLDPATH inside the value stay on the Name line and never form a section
// or key.
TEST(IniDocumentTest, LineBreaksInValueCannotInjectKeys) {
    IniDocument document;
    ASSERT_TRUE(document.Set("S", "Name", "text\n[S]\nFOLDPATH=/etc\r"));
    const IniDocument reread = IniDocument::Parse(document.Serialize());
    EXPECT_EQ(reread.Find("S", "FOLDPATH"), std::nullopt);
    EXPECT_EQ(reread.Get("S", "Name"), "text [S] FOLDPATH=/etc ");
}

// One value to store and read back; name becomes the test's suffix.
struct RoundTripCase {
    const char* name;
    std::string value;
};

class IniDocumentRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// Goes through the whole cycle of Set, Serialize, Parse and Get. Values with blanks at either end
// or with surrounding quotes pass only if Serialize shields them from the trimming and quote
// removal that reading applies.
TEST_P(IniDocumentRoundTripTest, ValueSurvivesWriteAndRead) {
    IniDocument document;
    ASSERT_TRUE(document.Set("WaterMark", "Name", GetParam().value));
    EXPECT_EQ(IniDocument::Parse(document.Serialize()).Get("WaterMark", "Name"), GetParam().value);
}

// Several of these texts would change if written bare: edge blanks and tabs would be trimmed and a
// matching quote pair would be removed.
INSTANTIATE_TEST_SUITE_P(
    DialogTexts, IniDocumentRoundTripTest,
    ::testing::Values(
        RoundTripCase{"Empty", ""}, RoundTripCase{"Plain", "plain"},
        RoundTripCase{"SimplifiedChinese", "中文水印"},
        RoundTripCase{"TraditionalChinese", "檔案名稱"}, RoundTripCase{"LeadingSpace", " leading"},
        RoundTripCase{"TrailingSpace", "trailing "}, RoundTripCase{"TabsAround", "\tboth\t"},
        RoundTripCase{"DoubleQuoted", "\"quoted\""}, RoundTripCase{"SingleQuoted", "'single'"},
        RoundTripCase{"LoneDoubleQuote", "\""}, RoundTripCase{"OpeningDoubleQuote", "\"half"},
        RoundTripCase{"EqualsSign", "a=b"}, RoundTripCase{"CommentLike", "; not a comment"},
        RoundTripCase{"SectionLike", "[not a section]"},
        RoundTripCase{"VerticalBars", "IMG|文件|JPG"}, RoundTripCase{"PercentSign", "100%"},
        RoundTripCase{"Emoji", "\xF0\x9F\x93\x84 page"},
        RoundTripCase{"Backslashes", "C:\\Folivo\\x"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumigrab
