#include "app/IniFile.h"

#include "app/FileSizeLimit.h"
#include "app/TempFolder.h"

#include <gtest/gtest.h>

namespace lumigrab {
namespace {

using testing::FileSizeLimit;
using testing::ReadWholeFile;
using testing::TempFolder;
using testing::WriteWholeFile;

namespace fs = std::filesystem;

std::size_t EntriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(IniFileTest, SetPathNeedsAnExistingFileOrFolder) {
    TempFolder folder;
    IniFile file;
    EXPECT_FALSE(file.SetPath(folder / "missing.ini"));
    EXPECT_TRUE(file.Path().empty());

    WriteWholeFile(folder / "a.ini", "");
    ASSERT_TRUE(file.SetPath(folder / "a.ini"));
    EXPECT_FALSE(file.SetPath(folder / "missing.ini"));
    EXPECT_EQ(file.Path(), folder / "a.ini");
    EXPECT_TRUE(file.SetPath(folder.Path()));
}

TEST(IniFileTest, WithoutPathReadsAreEmptyAndWritesFail) {
    const IniFile file;
    EXPECT_EQ(file.ReadString("S", "A"), "");
    EXPECT_FALSE(file.WriteString("S", "A", "v", true));
    EXPECT_FALSE(file.ReadDocument().has_value());
}

TEST(IniFileTest, WriteThenReadOneKey) {
    TempFolder folder;
    WriteWholeFile(folder / "Sys.ini", "[Mine]\nKeep=this\n");
    IniFile file;
    ASSERT_TRUE(file.SetPath(folder / "Sys.ini"));
    ASSERT_TRUE(file.WriteString("IMAGE", "XDPI", "300", true));
    EXPECT_EQ(file.ReadString("image", "xdpi"), "300");
    EXPECT_EQ(file.ReadString("Mine", "Keep"), "this");
}

TEST(IniFileTest, FileRemovedAfterSetPathIsWrittenAgain) {
    TempFolder folder;
    WriteWholeFile(folder / "Sys.ini", "[S]\nA=1\n");
    IniFile file;
    ASSERT_TRUE(file.SetPath(folder / "Sys.ini"));
    fs::remove(folder / "Sys.ini");
    EXPECT_EQ(file.ReadString("S", "A"), "");
    ASSERT_TRUE(file.WriteString("S", "B", "2", true));
    EXPECT_EQ(ReadWholeFile(folder / "Sys.ini"), "[S]\nB=2\n");
}

TEST(IniFileTest, WithoutForceOnlyExistingKeysAreWritten) {
    TempFolder folder;
    WriteWholeFile(folder / "Sys.ini", "[S]\nA=1\n");
    IniFile file;
    ASSERT_TRUE(file.SetPath(folder / "Sys.ini"));
    EXPECT_TRUE(file.WriteString("S", "B", "2", false));
    EXPECT_EQ(ReadWholeFile(folder / "Sys.ini"), "[S]\nA=1\n");
    EXPECT_TRUE(file.WriteString("S", "A", "3", false));
    EXPECT_EQ(file.ReadString("S", "A"), "3");
}

TEST(IniFileTest, FailedWriteLeavesPreviousFileAndNoTemporaryFile) {
    TempFolder folder;
    const std::string previous = "[S]\nA=" + std::string(200, 'p') + "\n";
    WriteWholeFile(folder / "Sys.ini", previous);
    IniFile file;
    ASSERT_TRUE(file.SetPath(folder / "Sys.ini"));
    {
        FileSizeLimit limit(16);
        EXPECT_FALSE(file.WriteString("S", "A", std::string(100, 'n'), true));
    }
    EXPECT_EQ(ReadWholeFile(folder / "Sys.ini"), previous);
    EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

TEST(IniFileTest, WriteKeepsPermissionsAndSymbolicLink) {
    TempFolder folder;
    fs::create_directory(folder / "dotfiles");
    WriteWholeFile(folder / "dotfiles" / "Sys.ini", "[S]\nA=1\n");
    fs::permissions(folder / "dotfiles" / "Sys.ini",
                    fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(folder / "dotfiles" / "Sys.ini", folder / "Sys.ini");

    IniFile file;
    ASSERT_TRUE(file.SetPath(folder / "Sys.ini"));
    ASSERT_TRUE(file.WriteString("S", "A", "2", true));

    EXPECT_TRUE(fs::is_symlink(folder / "Sys.ini"));
    EXPECT_EQ(ReadWholeFile(folder / "dotfiles" / "Sys.ini"), "[S]\nA=2\n");
    EXPECT_EQ(fs::status(folder / "dotfiles" / "Sys.ini").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(IniFileTest, FolderAsFileReadsNothingAndIsNotReplaced) {
    TempFolder folder;
    fs::create_directory(folder / "Sys.ini");
    IniFile file;
    ASSERT_TRUE(file.SetPath(folder / "Sys.ini"));
    EXPECT_EQ(file.ReadString("S", "A"), "");
    EXPECT_FALSE(file.WriteString("S", "A", "1", true));
    EXPECT_TRUE(fs::is_directory(folder / "Sys.ini"));
}

}  // namespace
}  // namespace lumigrab
