// The branding file: blocks read in order, a file that ends after any block, and refusal of
// files that are cut inside a block or claim sizes they cannot hold.
#include "app/Branding.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace lumigrab::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the value as four bytes, lowest first; going through uint32_t keeps negatives as
// two's-complement bytes, so 2 gives 02 00 00 00 and -1 gives FF FF FF FF.
void Put(Bytes& out, std::int32_t value) {
    const auto raw = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(raw >> shift));
}

// A text block with A values of 1000 + i.
void PutText(Bytes& out, const std::string& text) {
    // The block is a count, then count A values, then each A value plus the character's byte; for
    // "a;b" that is 3, then 1000, 1001, 1002, then 1097, 1060, 1100.
    Put(out, static_cast<std::int32_t>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i)
        Put(out, static_cast<std::int32_t>(1000 + i));
    // Casting to uint8_t keeps bytes above 127 from turning negative before the sum.
    for (std::size_t i = 0; i < text.size(); ++i)
        Put(out, static_cast<std::int32_t>(1000 + i + static_cast<std::uint8_t>(text[i])));
}

// Blocks 1 to 4: a 2 x 3 logo (rows padded from 9 to 12 bytes), a link, no splash, a list.
Bytes FirstFourBlocks() {
    Bytes out;
    // Height 2 then width 3; each row has 3 pixels of 3 bytes, so 9 bytes, padded to 12.
    Put(out, 2);
    Put(out, 3);
    for (int row = 0; row < 2; ++row) {
        for (int byte = 0; byte < 9; ++byte)
            out.push_back(static_cast<std::uint8_t>(row * 100 + byte));
        out.insert(out.end(), 3, 0xEE);  // padding, never read
    }
    PutText(out, "https://lumigrab.invalid/");
    // A single zero stands for the absent splash.
    Put(out, 0);
    PutText(out, "a;b");
    return out;
}

TEST(BrandingFile, EveryBlockOfAWrittenRecordReadsBack) {
    BrandingRecord record;
    record.logo = cv::Mat(5, 7, CV_8UC3);
    // Random bytes make any swapped or shifted pixel show; a NORM_INF of 0 below means every byte
    // matches.
    cv::randu(record.logo, 0, 256);
    record.splash = cv::Mat(3, 2, CV_8UC3, cv::Scalar(1, 2, 3));
    record.link = "https://lumigrab.invalid/";
    record.unusedTexts = {"one", "two"};
    record.caption = "Caption";
    record.ownerLine = "Owner line";
    const BrandingReadResult read = ParseBranding(EncodeBranding(record, 77));
    ASSERT_EQ(read.status, BrandingStatus::Loaded) << read.reason;
    EXPECT_EQ(cv::norm(read.record.logo, record.logo, cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(read.record.splash, record.splash, cv::NORM_INF), 0);
    EXPECT_EQ(read.record.link, record.link);
    EXPECT_EQ(read.record.unusedTexts, record.unusedTexts);
    EXPECT_TRUE(read.record.showOwnerLine);
    EXPECT_EQ(read.record.caption, "Caption");
    EXPECT_EQ(read.record.ownerLine, "Owner line");
}

TEST(BrandingFile, FileEndingAfterTheFourthBlockLeavesTheRestAbsent) {
    const BrandingReadResult read = ParseBranding(FirstFourBlocks());
    ASSERT_EQ(read.status, BrandingStatus::Loaded) << read.reason;
    // cv::Size is width by height, so 3, 2 is the 2-row, 3-column logo; the pixel at row 1, column
    // 2 is the last 3 of row 1's 9 bytes, and the padding is never read.
    ASSERT_EQ(read.record.logo.size(), cv::Size(3, 2));
    EXPECT_EQ(read.record.logo.at<cv::Vec3b>(1, 2), cv::Vec3b(106, 107, 108));
    EXPECT_EQ(read.record.link, "https://lumigrab.invalid/");
    EXPECT_TRUE(read.record.splash.empty());
    // The list block "a;b" comes back split at the semicolon.
    EXPECT_EQ(read.record.unusedTexts, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(read.record.showOwnerLine);
    EXPECT_TRUE(read.record.caption.empty());
}

TEST(BrandingFile, EqualSwitchBytesHideTheOwnerLineAndLongLinesAreCut) {
    Bytes bytes = FirstFourBlocks();
    // Written lowest byte first, the file's first two bytes of this value are both 0x27.
    Put(bytes, 0x00002727);  // first two bytes equal
    PutText(bytes, "");
    PutText(bytes, std::string(300, 'c'));
    const BrandingReadResult read = ParseBranding(bytes);
    ASSERT_EQ(read.status, BrandingStatus::Loaded) << read.reason;
    EXPECT_FALSE(read.record.showOwnerLine);
    // The 300-character text is kept to its first 255 characters.
    EXPECT_EQ(read.record.caption, std::string(255, 'c'));
}

struct DamageCase {
    const char* name;
    // A function, so each case builds its bytes only when it runs.
    std::function<Bytes()> bytes;
    const char* reasonPart;
};

class BrandingDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(BrandingDamage, IsRefusedWithItsReason) {
    const BrandingReadResult read = ParseBranding(GetParam().bytes());
    EXPECT_EQ(read.status, BrandingStatus::Damaged);
    EXPECT_NE(read.reason.find(GetParam().reasonPart), std::string::npos) << read.reason;
    // A refused file leaves no part of the logo behind.
    EXPECT_TRUE(read.record.logo.empty());
}

Bytes Header(std::int32_t height, std::int32_t width) {
    Bytes out;
    Put(out, height);
    Put(out, width);
    return out;
}

// A negative height, or a width of 1 << 30 whose row bytes, 3 times 2^30, pass the int32 range, is
// an impossible size, while 4000 by 4000 is possible but runs past the 8-byte file.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrandingDamage,
    ::testing::Values(
        DamageCase{"Empty", [] { return Bytes{}; }, "empty"},
        DamageCase{"CutInTheLogoHeader",
                   [] {
                       // A full height of 2 followed by one byte of the width.
                       return Bytes{2, 0, 0, 0, 3};
                   },
                   "inside the logo"},
        DamageCase{"CutInTheLogoRows",
                   [] {
                       Bytes b = FirstFourBlocks();
                       // 20 bytes are the 8 header bytes and 12 of the 24 logo bytes.
                       b.resize(20);
                       return b;
                   },
                   "inside the logo"},
        DamageCase{"NegativeLogoHeight", [] { return Header(-1, 3); }, "impossible size"},
        DamageCase{"HugeLogoWidth", [] { return Header(1, 1 << 30); }, "impossible size"},
        DamageCase{"LogoLargerThanTheFile", [] { return Header(4000, 4000); }, "inside the logo"},
        DamageCase{"NegativeTextCount",
                   [] {
                       Bytes b = Header(0, 0);
                       // An empty logo, then a text count of -5.
                       Put(b, -5);
                       return b;
                   },
                   "more than the file holds"},
        DamageCase{"TextCountBeyondTheFile",
                   [] {
                       Bytes b = Header(0, 0);
                       // The largest int32 count, far more values than the file holds after it.
                       Put(b, 0x7FFFFFFF);
                       return b;
                   },
                   "more than the file holds"},
        DamageCase{"CutInTheSplash",
                   [] {
                       Bytes b = Header(0, 0);
                       PutText(b, "");
                       // An empty logo and link, then a 10 by 10 splash with none of its pixel
                       // bytes.
                       Put(b, 10);
                       Put(b, 10);
                       return b;
                   },
                   "inside the splash"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(BrandingFile, MissingFileAndFolderAreToldApart) {
    TempFolder folder;
    EXPECT_EQ(ReadBrandingFile(folder / "data.dat").status, BrandingStatus::Missing);
    // A folder at the path is Damaged, so only a truly absent file reads as Missing.
    std::filesystem::create_directory(folder / "data.dat");
    EXPECT_EQ(ReadBrandingFile(folder / "data.dat").status, BrandingStatus::Damaged);
}

TEST(BrandingMaker, WritesAFileWithLogoSplashAndCaption) {
    TempFolder folder;
    const std::filesystem::path file = folder / "data.dat";
    // The maker program's path comes from the LUMIGRAB_BRANDING_MAKER definition; both paths are
    // quoted so spaces survive the shell.
    const std::string command =
        std::string("\"") + LUMIGRAB_BRANDING_MAKER + "\" \"" + file.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const BrandingReadResult read = ReadBrandingFile(file);
    ASSERT_EQ(read.status, BrandingStatus::Loaded) << read.reason;
    EXPECT_FALSE(read.record.logo.empty());
    EXPECT_FALSE(read.record.splash.empty());
    EXPECT_EQ(read.record.caption, "Lumigrab");
    EXPECT_TRUE(read.record.showOwnerLine);
}

}  // namespace
}  // namespace lumigrab::testing
