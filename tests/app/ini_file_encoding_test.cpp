/*
 * Checks the conversions that make stored text UTF-8. EscapePathValue keeps valid UTF-8 and writes
 * each '<', line break, tab and byte of invalid UTF-8 as <XX> in hex, and UnescapePathValue
 * restores the original bytes. IniTextAsUtf8 converts legacy settings text line by line, keeping a
 * line it cannot convert as it was. It is expected to read a file whose [Language] Current is CNT
 * as Big5.
 */
#include "app/IniFileEncoding.h"

#include "app/Utf8Text.h"

#include <gtest/gtest.h>

namespace lumigrab {
namespace {

struct EscapeCase {
    const char* name;
    std::string path;
    std::string stored;
};

class PathEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(PathEscapeTest, StoresUtf8AndReadsBackTheSameBytes) {
    const EscapeCase& c = GetParam();
    EXPECT_EQ(EscapePathValue(c.path), c.stored);
    EXPECT_TRUE(IsValidUtf8(c.stored));
    EXPECT_EQ(UnescapePathValue(c.stored), c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathEscapeTest,
    ::testing::Values(EscapeCase{"Utf8Unchanged", "/home/李/扫描 (2)", "/home/李/扫描 (2)"},
                      EscapeCase{"Latin1Bytes", "/home/u/Bilder-\xE9t\xE9",
                                 "/home/u/Bilder-<E9>t<E9>"},
                      EscapeCase{"LessThanItself", "/a/<E9>", "/a/<3C>E9>"},
                      EscapeCase{"LineBreakAndTab", "/a/b\nc\td", "/a/b<0A>c<09>d"},
                      EscapeCase{"CutSequence", "/a/\xE6\x89", "/a/<E6><89>"},
                      EscapeCase{"OverlongForm", "/a/\xC0\xAF", "/a/<C0><AF>"},
                      EscapeCase{"Surrogate", "/a/\xED\xA0\x80", "/a/<ED><A0><80>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only well-formed <XX> groups are undone, so backslashes, \x41, %20, <4G> with its non-hex digit
// and a final <4 without a closing bracket stay literal.
TEST(PathUnescapeTest, WindowsPathsOfLegacyFilesReadAsTheyAre) {
    EXPECT_EQ(UnescapePathValue("D:\\Folivo\\x41\\%20"), "D:\\Folivo\\x41\\%20");
    EXPECT_EQ(UnescapePathValue("a<4G>b<4"), "a<4G>b<4");
}

TEST(LegacyTextTest, Utf8IsKept) {
    const std::string text = "[FILE]\nPREFIX=发票\n";
    EXPECT_EQ(IniTextAsUtf8(text), text);
}

TEST(LegacyTextTest, GbkLinesAreConvertedUtf8AndBrokenLinesKept) {
    EXPECT_EQ(IniTextAsUtf8("[FILE]\r\nPREFIX=\xB7\xA2\xC6\xB1\r\nBAD=\xFF\xFF\nNote=发票\n"),
              "[FILE]\r\nPREFIX=发票\r\nBAD=\xFF\xFF\nNote=发票\n");
}

TEST(LegacyTextTest, TraditionalChineseFileIsBig5) {
    EXPECT_EQ(IniTextAsUtf8("[Language]\nCurrent=CNT\n[FILE]\nPREFIX=\xB5\x6F\xB2\xBC"),
              "[Language]\nCurrent=CNT\n[FILE]\nPREFIX=發票");
}

}  // namespace
}  // namespace lumigrab
