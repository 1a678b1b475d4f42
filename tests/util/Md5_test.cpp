// MD5 digests of texts and files (RFC 1321 test suite).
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

// One digest row: the input text, and the expected digest as 32 lower-case hex digits compared as
// a NUL-terminated string.
struct Vector {
    const char* name;
    const char* text;
    const char* digest;
};

// gtest finds this by argument-dependent lookup and prints a failing row as its quoted text, so
// the empty input shows as "".
void PrintTo(const Vector& v, std::ostream* os) {
    *os << '"' << v.text << '"';
}

class Md5Vectors : public testing::TestWithParam<Vector> {};

// The buffer is sized kMd5TextSize and must hold the 32 hex digits plus the terminator that
// EXPECT_STREQ relies on.
TEST_P(Md5Vectors, NarrowTextGivesTheKnownDigest) {
    char digest[Pro::kMd5TextSize];
    // ASSERT ends the test on failure, so an unwritten buffer is never read.
    ASSERT_TRUE(Pro::GetMD5FromString(GetParam().text, digest));
    EXPECT_STREQ(digest, GetParam().digest);
}

// Widened ASCII text must digest the same as the narrow text. This shows that the wide form is not
// hashed as raw two-byte code units.
TEST_P(Md5Vectors, WideAsciiTextGivesTheSameDigest) {
    const std::string narrow(GetParam().text);
    const std::u16string wide(narrow.begin(), narrow.end());
    char16_t digest[Pro::kMd5TextSize];
    ASSERT_TRUE(Pro::GetMD5FromString(wide.c_str(), digest));
    const std::string expected(GetParam().digest);
    // The wide digest is compared against the expected text widened char by char, which is valid
    // because hex digits are ASCII.
    EXPECT_EQ(std::u16string(digest), std::u16string(expected.begin(), expected.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Rfc1321, Md5Vectors,
    testing::Values(
        Vector{"Empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
        Vector{"OneLetter", "a", "0cc175b9c0f1b6a831c399e269772661"},
        Vector{"ThreeLetters", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        Vector{"MessageDigest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        Vector{"Alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        Vector{"EightyDigits",
               "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
               "57edf4a22be3c955ac49da2e2107b67a"}),
    [](const testing::TestParamInfo<Vector>& info) { return info.param.name; });

// The wide digest must equal the narrow digest of the four-byte string below. So for this text the
// wide form is hashed as one byte sequence with two bytes per character, not as UTF-16.
TEST(Md5Wide, ChineseTextDigestsItsTwoByteGbkEncoding) {
    char16_t wide[Pro::kMd5TextSize];
    char gbk[Pro::kMd5TextSize];
    ASSERT_TRUE(Pro::GetMD5FromString(u"中文", wide));
    ASSERT_TRUE(Pro::GetMD5FromString("\xD6\xD0\xCE\xC4", gbk));
    EXPECT_EQ(std::u16string(wide), u"bcce109775e8e1972e9f5fcda3e12895");
    EXPECT_STREQ(gbk, "bcce109775e8e1972e9f5fcda3e12895");
}

// When a character has no form in that byte encoding, the call fails and clears the output to an
// empty string; it does not leave "stale" in place.
TEST(Md5Wide, TextWithoutGbkFormHasNoDigest) {
    char16_t digest[Pro::kMd5TextSize] = u"stale";
    EXPECT_FALSE(Pro::GetMD5FromString(u"\U0001F600", digest));
    EXPECT_EQ(std::u16string(digest), u"");
}

class Md5File : public testing_support::ScratchFolderTest {
protected:
    // This writes a file under the scratch folder and returns its path.
    fs::path Write(const std::string& name, const std::string& contents) {
        // The char8_t cast makes the path read the name as UTF-8 whatever the locale is. The
        // Chinese file name in WideChinesePathReadsTheFile depends on this.
        const fs::path path = folder_ / fs::path(reinterpret_cast<const char8_t*>(name.c_str()));
        // Binary mode writes the bytes unchanged, NULs included. The temporary stream closes at
        // the end of the statement, so the file is complete before it is hashed.
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
};

// One million bytes spans many reads, so the digest state must carry over from one chunk to the
// next.
TEST_F(Md5File, DigestsContentsLargerThanOneReadChunk) {
    // The million-'a' vector of the MD5 test suites.
    const fs::path path = Write("million-a.bin", std::string(1000000, 'a'));
    char digest[Pro::kMd5TextSize];
    ASSERT_TRUE(Pro::GetMD5FromFile(path.c_str(), digest));
    EXPECT_STREQ(digest, "7707d6ae4e027c70eea2a935c2296f21");
}

TEST_F(Md5File, ZeroBytesInTheFileAreDigested) {
    // The (pointer, 4) constructor keeps the embedded NULs that a plain literal would cut off. The
    // file digest must count all four bytes, so reading must not stop at a NUL.
    const fs::path path = Write("zeros.bin", std::string("a\0b\0", 4));
    char digest[Pro::kMd5TextSize];
    ASSERT_TRUE(Pro::GetMD5FromFile(path.c_str(), digest));
    EXPECT_STREQ(digest, "aa3a791e273bce9cf4a2a7caa9028b36");
}

TEST_F(Md5File, WideChinesePathReadsTheFile) {
    const fs::path path = Write("\xE6\x89\xAB\xE6\x8F\x8F.txt", "message digest");  // "扫描.txt"
    char16_t digest[Pro::kMd5TextSize];
    // The char16_t path from u16string() selects the wide overload, which also writes a char16_t
    // digest.
    ASSERT_TRUE(Pro::GetMD5FromFile(path.u16string().c_str(), digest));
    EXPECT_EQ(std::u16string(digest), u"f96b697d7cb7938d525a2f31aaf161d0");
}

// A zero-byte file gives the same digest as the empty text row.
TEST_F(Md5File, EmptyFileHasTheDigestOfNoBytes) {
    const fs::path path = Write("empty.txt", "");
    char digest[Pro::kMd5TextSize];
    ASSERT_TRUE(Pro::GetMD5FromFile(path.c_str(), digest));
    EXPECT_STREQ(digest, "d41d8cd98f00b204e9800998ecf8427e");
}

// A missing file and a folder both fail, and both clear the digest. strcpy restores "stale"
// between the two so that each clearing is seen on its own.
TEST_F(Md5File, UnreadablePathFailsWithEmptyDigest) {
    char digest[Pro::kMd5TextSize] = "stale";
    EXPECT_FALSE(Pro::GetMD5FromFile((folder_ / "missing.bin").c_str(), digest));
    EXPECT_STREQ(digest, "");
    std::strcpy(digest, "stale");
    EXPECT_FALSE(Pro::GetMD5FromFile(folder_.c_str(), digest));  // a folder
    EXPECT_STREQ(digest, "");
}

}  // namespace
}  // namespace lumigrab
