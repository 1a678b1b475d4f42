// The process-wide diagnostic log: file naming, open counting and the line format.
#include "util/DiagnosticLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <regex>
#include <string>

#include "util/LogTestSupport.h"

namespace lumigrab {
namespace {

using DiagnosticLogTest = testing_support::LogFolderTest;
namespace fs = std::filesystem;

// The diagnostic line format, UTC stamp with milliseconds.
const std::regex kLine(
    R"((\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2}):(\d{3}) - ([^\r\n]*)\((-?\d+)\): ([^\r\n]*)\r\n)");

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

TEST_F(DiagnosticLogTest, OpenNamesTheFileAfterTheUtcTimeInMilliseconds) {
    DiagnosticLog log;
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(log.Open(folder_));
    const fs::path path = log.FilePath();
    EXPECT_EQ(path.parent_path(), folder_);
    std::smatch name;
    const std::string file = path.filename().string();
    ASSERT_TRUE(std::regex_match(
        file, name, std::regex(R"((\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})\d{3}\.log)")))
        << file;
    const std::time_t stamped =
        UtcSeconds(std::stoi(name[1]), std::stoi(name[2]), std::stoi(name[3]), std::stoi(name[4]),
                   std::stoi(name[5]), std::stoi(name[6]));
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, std::time(nullptr));
}

TEST_F(DiagnosticLogTest, WritesTheLineFormatInUtf8) {
    DiagnosticLog log;
    ASSERT_TRUE(log.Open(folder_));
    log.Write("CVideoDevice::CVideoDevice", 84, "初始化完成");
    log.Write("CVideoDevice::~CVideoDevice", 137, "析构完成");
    const std::string contents = ReadAll(log.FilePath());

    auto lines = std::sregex_iterator(contents.begin(), contents.end(), kLine);
    ASSERT_EQ(std::distance(lines, std::sregex_iterator()), 2) << contents;
    EXPECT_EQ((*lines)[8], "CVideoDevice::CVideoDevice");
    EXPECT_EQ((*lines)[9], "84");
    EXPECT_EQ((*lines)[10], "初始化完成");
    const std::smatch second = *std::next(lines);
    EXPECT_EQ(second[8], "CVideoDevice::~CVideoDevice");
    EXPECT_EQ(second[10], "析构完成");
    EXPECT_EQ(second.position() + second.length(), static_cast<long>(contents.size()));
}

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

TEST_F(DiagnosticLogTest, MissingFolderLosesTheLineAndIsNotCreated) {
    DiagnosticLog log;
    const fs::path missing = folder_ / "VideoDeviceLog";
    ASSERT_TRUE(log.Open(missing));
    log.Write("Test", 4, "nowhere to go");
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(DiagnosticLogTest, LongMessageIsCutTo1024CharactersWithoutSplittingOne) {
    DiagnosticLog log;
    ASSERT_TRUE(log.Open(folder_));
    std::string message;
    for (int i = 0; i < 1500; ++i) {
        message += "文";
    }
    log.Write("Long", 5, message);
    const std::string contents = ReadAll(log.FilePath());
    std::smatch line;
    ASSERT_TRUE(std::regex_match(contents, line, kLine));
    const std::string head = "2000-01-01 00:00:00:000 - Long(5): ";
    const std::string body = line[10];
    EXPECT_EQ(head.size() + body.size() / 3 + 2, 1024u);
    EXPECT_EQ(body.size() % 3, 0u);
}

TEST(DiagnosticLogInstance, IsOneObjectForTheProcess) {
    EXPECT_EQ(&DiagnosticLog::Instance(), &DiagnosticLog::Instance());
}

}  // namespace
}  // namespace lumigrab
