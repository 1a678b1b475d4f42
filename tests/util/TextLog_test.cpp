// The plain text log: start, prefixes, cut messages and its return values.
#include "util/TextLog.h"

#include <gtest/gtest.h>

#include <string>

#include "util/ScratchFolder.h"

namespace lumigrab {
namespace {

using TextLogTest = testing_support::ScratchFolderTest;
using testing_support::MatchesDigitPattern;
namespace fs = std::filesystem;

// Write returns 1 when a line was written and 0 otherwise. Before Start there is no path at all.
TEST_F(TextLogTest, WriteBeforeStartReturnsZero) {
    TextLog log;
    EXPECT_EQ(log.Write("nothing %d", 1), 0);
    EXPECT_TRUE(log.FilePath().empty());
}

// Start deletes any existing file, and the file is created only by the first Write. Each message
// ends with a newline.
TEST_F(TextLogTest, StartDeletesTheFileOfAnEarlierRun) {
    const fs::path path = folder_ / "log.log";
    std::ofstream(path) << "earlier run\n";
    TextLog log;
    log.Start(path);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(log.Write("Printing %s on %d sheet", "scan.bmp", 1), 1);
    EXPECT_EQ(ReadAll(path), "Printing scan.bmp on 1 sheet\n");
}

// When the path names a folder, Start does not remove it, and Write returns 0 because a folder
// cannot be opened as the log.
TEST_F(TextLogTest, StartLeavesAFolderOfThatNameAlone) {
    const fs::path folder = folder_ / "log.log";
    fs::create_directory(folder);
    TextLog log;
    log.Start(folder);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(log.Write("cannot open a folder"), 0);
}

// With the time prefix on, a line is date, time, " : ", then the message.
TEST_F(TextLogTest, TimePrefixIsTheLocalDateAndTime) {
    TextLog log;
    log.Start(folder_ / "log.log");
    log.SetTimePrefix(true);
    ASSERT_EQ(log.Write("StartDoc failed: %d", -1), 1);
    const std::string contents = ReadAll(folder_ / "log.log");
    EXPECT_TRUE(MatchesDigitPattern(contents, "##/##/#### ##:##:## : StartDoc failed: -1\n"))
        << contents;
}

// The name comes first, then the time, each followed by " : ". Prefix settings take effect from
// the next Write.
TEST_F(TextLogTest, NamePrefixComesBeforeTheTime) {
    TextLog log;
    log.Start(folder_ / "log.log");
    log.SetName("DocumentPrinter");
    log.SetNamePrefix(true);
    log.Write("one");
    log.SetTimePrefix(true);
    log.Write("two");
    const std::string contents = ReadAll(folder_ / "log.log");
    EXPECT_TRUE(MatchesDigitPattern(
        contents, "DocumentPrinter : one\nDocumentPrinter : ##/##/#### ##:##:## : two\n"))
        << contents;
}

// The expected path holds only when the trace folder is the parent of folder_, which is TMPDIR.
TEST_F(TextLogTest, RelativePathLivesInTheTraceFolder) {
    TextLog log;
    const fs::path relative = fs::path(folder_.filename()) / "log.log";
    log.Start(relative);
    EXPECT_EQ(log.FilePath(), folder_ / "log.log");
    EXPECT_EQ(log.Write("here"), 1);
    EXPECT_EQ(ReadAll(folder_ / "log.log"), "here\n");
}

// The UTF-8 path and message bytes are written unchanged.
TEST_F(TextLogTest, ChinesePathAndMessageAreKept) {
    const fs::path path = folder_ / fs::path(u8"打印日志.log");
    TextLog log;
    log.Start(path);
    ASSERT_EQ(log.Write("%s", "打印失败"), 1);
    EXPECT_EQ(ReadAll(path), "打印失败\n");
}

// 1000 three-byte characters make 3000 bytes. The cut falls back to 2997 bytes, which is 999 whole
// characters. ASCII text is cut at exactly 2999 bytes.
TEST_F(TextLogTest, LongMessageIsCutTo2999BytesWithoutSplittingACharacter) {
    TextLog log;
    log.Start(folder_ / "log.log");
    // 1000 three-byte characters: 2999 bytes would end inside the last one.
    std::string message;
    for (int i = 0; i < 1000; ++i) {
        message += "印";
    }
    ASSERT_EQ(log.Write("%s", message.c_str()), 1);
    EXPECT_EQ(ReadAll(folder_ / "log.log"), message.substr(0, 2997) + "\n");

    // Calling Start again deletes the first file, so ReadAll sees only the second message.
    log.Start(folder_ / "log.log");
    ASSERT_EQ(log.Write("%s", std::string(5000, 'x').c_str()), 1);
    EXPECT_EQ(ReadAll(folder_ / "log.log"), std::string(2999, 'x') + "\n");
}

// Start does not create missing folders, so Write returns 0. A null format also returns 0 and
// creates no file.
TEST_F(TextLogTest, UnopenableFileOrAbsentFormatReturnsZero) {
    TextLog log;
    log.Start(folder_ / "missing" / "log.log");
    EXPECT_EQ(log.Write("lost"), 0);
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
    log.Start(folder_ / "log.log");
    const char* absent = nullptr;
    EXPECT_EQ(log.Write(absent), 0);
    EXPECT_FALSE(fs::exists(folder_ / "log.log"));
}

}  // namespace
}  // namespace lumigrab
