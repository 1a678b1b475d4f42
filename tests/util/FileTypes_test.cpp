// Extensions, file-type codes and folder creation of CStringAndFilePro.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "util/ScratchFolder.h"
#include "util/StringAndFilePro.h"

namespace lumigrab {
namespace {

using Pro = CStringAndFilePro;
namespace fs = std::filesystem;

struct TypeCase {
    const char* name;
    const char* path;
    int type;
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << '"' << c.path << '"';
}

class CheckFileType : public testing::TestWithParam<TypeCase> {};

// Each row is checked through both the char and the char16_t overloads, and both must return the
// same code.
TEST_P(CheckFileType, NarrowAndWideAgree) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(Pro::CheckFileType(c.path), c.type) << c.path;
    const std::string narrow(c.path);
    // Each char is widened to one char16_t by value. This gives correct code units only for ASCII,
    // so a UTF-8 path with multi-byte characters could not be added to this table.
    const std::u16string wide(narrow.begin(), narrow.end());  // the paths are ASCII
    EXPECT_EQ(Pro::CheckFileType(wide.c_str()), c.type) << c.path;
}

// Upper and lower case map to the same code. Some codes are shared: jpg/jpeg 0, tif/tiff 7,
// doc/docx 14, xls/xlsx 15, rar/zip 16. Only the text after the last dot counts, so "x.tar.gz" is
// judged by "gz" and gives -2. The generator returns each row's name, so names must be unique and
// made only of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckFileType,
    testing::Values(
        TypeCase{"Jpg", "a.jpg", 0}, TypeCase{"JpegUpperCaseInFolder", "/scans/b.JPEG", 0},
        TypeCase{"Bmp", "c.bmp", 1}, TypeCase{"Png", "d.png", 2}, TypeCase{"Gif", "e.gif", 3},
        TypeCase{"Tga", "f.tga", 4}, TypeCase{"Ras", "g.ras", 5}, TypeCase{"Pcx", "h.pcx", 6},
        TypeCase{"Tif", "i.tif", 7}, TypeCase{"TiffUpperCase", "j.TIFF", 7},
        TypeCase{"Pdf", "k.pdf", 8}, TypeCase{"Asf", "l.asf", 9}, TypeCase{"Avi", "m.avi", 10},
        TypeCase{"Mp4", "n.mp4", 11}, TypeCase{"Wmv", "o.wmv", 12}, TypeCase{"Txt", "p.txt", 13},
        TypeCase{"Doc", "q.doc", 14}, TypeCase{"Docx", "r.docx", 14}, TypeCase{"Xls", "s.xls", 15},
        TypeCase{"Xlsx", "t.xlsx", 15}, TypeCase{"Rar", "u.rar", 16}, TypeCase{"Zip", "v.zip", 16},
        TypeCase{"Exe", "w.exe", 17}, TypeCase{"UnknownExtension", "x.tar.gz", -2},
        TypeCase{"NoExtension", "noext", -1}, TypeCase{"TrailingDot", "trailingdot.", -1},
        TypeCase{"EmptyPath", "", -1},
        // A dot in a folder name is no extension of the file.
        TypeCase{"DotInFolderOnly", "/home/ann/.config/lumigrab/photo", -1},
        TypeCase{"DotsInFolderAndFile", "/home/ann.lee/scan.png", 2},
        // An extension too long to report is still an extension.
        TypeCase{"LongExtension", "y.abcdefghijklmnop", -2}),
    [](const testing::TestParamInfo<TypeCase>& info) { return info.param.name; });

// The result is the text after the last dot, lower-cased: "Report.Final.DocX" gives "docx". A path
// with no dot still returns 0 and writes an empty string, so a caller detects "no extension" from
// the buffer, not from the return code.
TEST(GetFileExtensionName, LowerCasesTheTextAfterTheLastDot) {
    // The buffer starts as "old", so a passing check proves the call overwrote it. The extra
    // element holds the terminator.
    char extension[Pro::kMaxExtensionLength + 1] = "old";
    EXPECT_EQ(Pro::GetFileExtensionName("/x/Report.Final.DocX", extension), 0);
    EXPECT_STREQ(extension, "docx");
    EXPECT_EQ(Pro::GetFileExtensionName("/x/README", extension), 0);
    EXPECT_STREQ(extension, "");
}

TEST(GetFileExtensionName, FifteenCharactersFitSixteenDoNot) {
    char extension[Pro::kMaxExtensionLength + 1] = "old";
    EXPECT_EQ(Pro::GetFileExtensionName("a.abcdefghijklmno", extension), 0);
    EXPECT_STREQ(extension, "abcdefghijklmno");
    // The buffer is reset before the too-long case, so an unchanged "old" proves that the failing
    // call wrote nothing.
    std::strcpy(extension, "old");
    EXPECT_EQ(Pro::GetFileExtensionName("a.abcdefghijklmnop", extension), Pro::kExtensionTooLong);
    EXPECT_STREQ(extension, "old");
}

// ASCII letters are lower-cased ("JPG" becomes "jpg"). A non-ASCII extension is returned as
// written, and non-ASCII folder names before the last dot do not matter.
TEST(GetFileExtensionName, WideFormKeepsChineseExtensions) {
    char16_t extension[Pro::kMaxExtensionLength + 1] = {};
    EXPECT_EQ(Pro::GetFileExtensionName(u"/文件/照片.JPG", extension), 0);
    EXPECT_EQ(std::u16string(extension), u"jpg");
    EXPECT_EQ(Pro::GetFileExtensionName(u"备份.压缩", extension), 0);
    EXPECT_EQ(std::u16string(extension), u"压缩");
}

using CheckPath = testing_support::ScratchFolderTest;

// The last component is taken as a file name. Every folder before it is created, but the file
// itself is not.
TEST_F(CheckPath, CreatesEveryMissingFolderOfAFilePath) {
    const fs::path file = folder_ / "x" / "y" / "file.jpg";
    EXPECT_TRUE(Pro::CheckPath(file.c_str()));
    EXPECT_TRUE(fs::is_directory(folder_ / "x"));
    EXPECT_TRUE(fs::is_directory(folder_ / "x" / "y"));
    EXPECT_FALSE(fs::exists(file));
}

// Both an existing folder and a file path whose folder exists return true; the file does not need
// to exist.
TEST_F(CheckPath, AcceptsAnExistingFolderItself) {
    EXPECT_TRUE(Pro::CheckPath(folder_.c_str()));
    EXPECT_TRUE(Pro::CheckPath((folder_.string() + "/already.png").c_str()));
}

// The folders are checked through UTF-8 path names. This shows that the UTF-16 input was
// converted, so the created folders carry the intended names.
TEST_F(CheckPath, WideChinesePathCreatesItsFolders) {
    const std::u16string wide = std::u16string(folder_.u16string()) + u"/扫描/二〇二四/第一页.png";
    EXPECT_TRUE(Pro::CheckPath(wide.c_str()));
    EXPECT_TRUE(fs::is_directory(folder_ / fs::path(u8"扫描") / fs::path(u8"二〇二四")));
}

// Each failing path here returns false without an error being thrown.
TEST_F(CheckPath, FailsWhenNoFolderCanBeMade) {
    // The temporary stream writes one byte and closes at the end of the statement, so "plain" is a
    // regular file before CheckPath runs.
    std::ofstream(folder_ / "plain").put('x');
    EXPECT_FALSE(Pro::CheckPath((folder_.string() + "/plain/inner/file.jpg").c_str()));
    // Even when only the direct parent is needed, a regular file in that place makes the call
    // fail.
    EXPECT_FALSE(Pro::CheckPath((folder_.string() + "/plain/file.jpg").c_str()));
    // A bare name with no folder part is rejected; it is not treated as the current directory.
    EXPECT_FALSE(Pro::CheckPath("file-without-folder.jpg"));
    EXPECT_FALSE(Pro::CheckPath(""));
    // The cast selects the narrow overload; a bare nullptr would be ambiguous between the char and
    // char16_t forms.
    EXPECT_FALSE(Pro::CheckPath(static_cast<const char*>(nullptr)));
}

TEST(CheckPathWide, RejectsAnUnpairedSurrogate) {
    // 0xDC00 is a low surrogate with no high surrogate before it, so the text has no valid
    // conversion and CheckPath must return false.
    const char16_t broken[] = {u'/', u't', u'm', u'p', u'/', 0xDC00, u'/', u'f', 0};
    EXPECT_FALSE(Pro::CheckPath(broken));
}

}  // namespace
}  // namespace lumigrab
