// The process-wide diagnostic log: file naming, open counting and the line format.
#include "util/DiagnosticLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "util/ScratchFolder.h"

namespace lumigrab {
namespace {

using DiagnosticLogTest = testing_support::ScratchFolderTest;
namespace fs = std::filesystem;

using testing_support::MatchesDigitPattern;

// The UTC stamp that starts every line.
constexpr std::string_view kStamp = "####-##-## ##:##:##:### - ";

// timegm reads the fields as UTC, matching the file name's clock; mktime would apply the local
// zone. tm_year counts from 1900 and tm_mon from 0.
std::time_t UtcSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return timegm(&fields);
}

TEST_F(DiagnosticLogTest, WriteBeforeOpenWritesNothing) {
    DiagnosticLog log;
    log.Write("Test", 1, "lost");
    EXPECT_TRUE(log.FilePath().empty());
    EXPECT_TRUE(fs::is_empty(folder_));
}

// The 17 digits are year, month, day, hour, minute and second (4+2+2+2+2+2 = 14) followed by 3 for
// milliseconds; only the first 14 are checked, against the seconds before and after Open.
TEST_F(DiagnosticLogTest, OpenNamesTheFileAfterTheUtcTimeInMilliseconds) {
    DiagnosticLog log;
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(log.Open(folder_));
    const fs::path path = log.FilePath();
    EXPECT_EQ(path.parent_path(), folder_);
    const std::string name = path.filename().string();
    ASSERT_TRUE(MatchesDigitPattern(name, "#################.log")) << name;
    auto field = [&](std::size_t at, std::size_t length) {
        return std::stoi(name.substr(at, length));
    };
    const std::time_t stamped =
        UtcSeconds(field(0, 4), field(4, 2), field(6, 2), field(8, 2), field(10, 2), field(12, 2));
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, std::time(nullptr));
}

// Each line is the stamp, then Source(line): message, then CRLF, with the text written as UTF-8.
TEST_F(DiagnosticLogTest, WritesTheLineFormatInUtf8) {
    DiagnosticLog log;
    ASSERT_TRUE(log.Open(folder_));
    log.Write("CVideoDevice::CVideoDevice", 84, "初始化完成");
    log.Write("CVideoDevice::~CVideoDevice", 137, "析构完成");
    const std::string contents = ReadAll(log.FilePath());
    EXPECT_TRUE(MatchesDigitPattern(
        contents, std::string(kStamp) + "CVideoDevice::CVideoDevice(84): 初始化完成\r\n" +
                      std::string(kStamp) + "CVideoDevice::~CVideoDevice(137): 析构完成\r\n"))
        << contents;
}

// Opens are counted: a second Open keeps the first file and ignores its folder, writes still land
// after one Close, and only the Close matching the last Open clears the path; the single newline
// shows only the write in between reached the file.
TEST_F(DiagnosticLogTest, TwoOpensAndOneCloseKeepTheFileTheSecondCloseForgetsIt) {
    DiagnosticLog log;
    ASSERT_TRUE(log.Open(folder_));
    const fs::path first = log.FilePath();
    ASSERT_TRUE(log.Open(folder_ / "elsewhere"));
    EXPECT_EQ(log.FilePath(), first);
    EXPECT_TRUE(log.Close());
    EXPECT_EQ(log.FilePath(), first);
    log.Write("Test", 2, "still open");
    EXPECT_TRUE(log.Close());
    EXPECT_TRUE(log.FilePath().empty());
    log.Write("Test", 3, "closed");
    const std::string contents = ReadAll(first);
    EXPECT_EQ(std::count(contents.begin(), contents.end(), '\n'), 1);
}

// Close(true) clears the count at once; the extra Close after it leaves the count at zero, not
// below, so one Open is enough to open a file again.
TEST_F(DiagnosticLogTest, ForcedCloseEndsEveryOpening) {
    DiagnosticLog log;
    log.Open(folder_);
    log.Open(folder_);
    EXPECT_TRUE(log.Close(true));
    EXPECT_TRUE(log.FilePath().empty());
    // A close too many does not leave a debt the next Open would have to pay.
    log.Close();
    log.Open(folder_);
    EXPECT_FALSE(log.FilePath().empty());
}

// Open succeeds even though the folder does not exist; the line is dropped and the folder is not
// created.
TEST_F(DiagnosticLogTest, MissingFolderLosesTheLineAndIsNotCreated) {
    DiagnosticLog log;
    const fs::path missing = folder_ / "VideoDeviceLog";
    ASSERT_TRUE(log.Open(missing));
    log.Write("Test", 4, "nowhere to go");
    EXPECT_FALSE(fs::exists(missing));
}

// The limit counts characters, not bytes: 26 + 9 + 987 + 2 = 1024, and no multibyte character is
// cut in half.
TEST_F(DiagnosticLogTest, LongMessageIsCutTo1024CharactersWithoutSplittingOne) {
    DiagnosticLog log;
    ASSERT_TRUE(log.Open(folder_));
    std::string message;
    for (int i = 0; i < 1500; ++i) {
        message += "文";
    }
    log.Write("Long", 5, message);
    // 26 stamp + 9 source characters, 987 message characters and the line end: 1024.
    std::string expected = std::string(kStamp) + "Long(5): ";
    for (int i = 0; i < 987; ++i) {
        expected += "文";
    }
    expected += "\r\n";
    EXPECT_TRUE(MatchesDigitPattern(ReadAll(log.FilePath()), expected));
}

// Instance returns the same object on every call.
TEST(DiagnosticLogInstance, IsOneObjectForTheProcess) {
    EXPECT_EQ(&DiagnosticLog::Instance(), &DiagnosticLog::Instance());
}

}  // namespace
}  // namespace lumigrab
