/*
 * Checks IniFile, which binds an IniDocument to a file on disk. SetPath accepts only a path that
 * exists, ReadString and ReadDocument parse the file, and WriteString and WriteDocument store it.
 * The tests cover a file removed after SetPath, writes limited to existing keys when not forced,
 * and a failed write that must leave the old file and no stray temporary. They also cover writes
 * through a symbolic link that keep the link and the mode, and refusing directories, FIFOs,
 * sockets and links to devices. Each test works inside its own TempFolder.
 */
#include "app/IniFile.h"

#include "app/FileSizeLimit.h"
#include "app/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>

namespace lumigrab {
namespace {

using testing::FileSizeLimit;
using testing::ReadWholeFile;
using testing::TempFolder;
using testing::WriteWholeFile;

namespace fs = std::filesystem;

// Counts the folder's entries, used to prove that a failed write left nothing beside the settings
// file.
std::size_t EntriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A failed SetPath keeps the earlier path, as the second call with missing.ini shows, and a folder
// is accepted as well as a file.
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

// Without any SetPath, reads give "", writes fail even when forced, and ReadDocument has no value.
TEST(IniFileTest, WithoutPathReadsAreEmptyAndWritesFail) {
    const IniFile file;
    EXPECT_EQ(file.ReadString("S", "A"), "");
    EXPECT_FALSE(file.WriteString("S", "A", "v", true));
    EXPECT_FALSE(file.ReadDocument().has_value());
}

// The key is read back with lower-case names, relying on the document's case-blind lookup, and the
// existing [Mine] section survives the write.
TEST(IniFileTest, WriteThenReadOneKey) {
    TempFolder folder;
    WriteWholeFile(folder / "Sys.ini", "[Mine]\nKeep=this\n");
    IniFile file;
    ASSERT_TRUE(file.SetPath(folder / "Sys.ini"));
    ASSERT_TRUE(file.WriteString("IMAGE", "XDPI", "300", true));
    EXPECT_EQ(file.ReadString("image", "xdpi"), "300");
    EXPECT_EQ(file.ReadString("Mine", "Keep"), "this");
}

// The path stays set after the file is gone: reads then give "", and a forced write creates the
// file holding only the new section.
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

// Without force, a missing key is skipped, the call still returns true and the file keeps its
// bytes; an existing key is replaced.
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

// While FileSizeLimit(16) is in force inside the block, the forced write is expected to fail.
// Afterwards the 200-letter file must be unchanged and the folder must hold only Sys.ini, so no
// temporary file is left.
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

// The settings path is a symbolic link into dotfiles. After the write, the link must still be a
// link, and its target must hold the new text with its owner-only read-write mode, so the write
// lands in the target rather than replacing the link.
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

// A directory at the settings path passes SetPath, reads as empty, refuses writes and stays a
// directory.
TEST(IniFileTest, FolderAsFileReadsNothingAndIsNotReplaced) {
    TempFolder folder;
    fs::create_directory(folder / "Sys.ini");
    IniFile file;
    ASSERT_TRUE(file.SetPath(folder / "Sys.ini"));
    EXPECT_EQ(file.ReadString("S", "A"), "");
    EXPECT_FALSE(file.WriteString("S", "A", "1", true));
    EXPECT_TRUE(fs::is_directory(folder / "Sys.ini"));
}

// The file it names as settings, and whether that is still the same kind of file afterwards.
struct SpecialFileCase {
    const char* name;
    std::function<bool(const fs::path&)> make;
    std::function<bool(const fs::path&)> unchanged;
};

class SpecialFileTest : public ::testing::TestWithParam<SpecialFileCase> {};

// A FIFO would block a plain open for reading until a writer came; a device or socket is no
// settings file either. None is read, and none is ever replaced by a regular file.
TEST_P(SpecialFileTest, IsNeitherReadNorReplaced) {
    TempFolder folder;
    const fs::path path = folder / "Sys.ini";
    ASSERT_TRUE(GetParam().make(path));
    IniFile file;
    ASSERT_TRUE(file.SetPath(path));
    EXPECT_FALSE(file.ReadDocument().has_value());
    EXPECT_FALSE(file.WriteDocument(IniDocument::Parse("[S]\nA=1\n")));
    // CanHoldSettings is asked about the path directly, apart from any IniFile.
    EXPECT_FALSE(CanHoldSettings(path));
    EXPECT_TRUE(GetParam().unchanged(path));
}

// Binding a Unix stream socket creates the socket file at the path, and closing the descriptor
// leaves the file in place. strncpy copies at most sizeof sun_path minus one bytes, and the
// zero-initialised address keeps the last byte a terminator.
bool MakeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// LinkToDevice's check asks that the path still be a link and that /dev/null still be a character
// device, so neither was replaced by a regular file.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialFileTest,
    ::testing::Values(
        SpecialFileCase{"Fifo", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
                        [](const fs::path& p) { return fs::is_fifo(p); }},
        SpecialFileCase{"LinkToDevice",
                        [](const fs::path& p) {
                            fs::create_symlink("/dev/null", p);
                            return true;
                        },
                        [](const fs::path& p) {
                            return fs::is_symlink(p) && fs::is_character_file("/dev/null");
                        }},
        SpecialFileCase{"Socket", MakeSocket, [](const fs::path& p) { return fs::is_socket(p); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored bytes are not UTF-8, yet ReadString must return the expected Chinese text, so reading
// converts legacy text before parsing.
TEST(IniFileTest, LegacyFileIsReadAsUtf8) {
    TempFolder folder;
    WriteWholeFile(folder / "Sys.ini", "[FILE]\nPREFIX=\xD6\xD0\xCE\xC4\n");
    IniFile file;
    ASSERT_TRUE(file.SetPath(folder / "Sys.ini"));
    EXPECT_EQ(file.ReadString("FILE", "PREFIX"), "中文");
}

// The lock path is empty before SetPath; afterwards it is the settings path with .lock appended,
// in the same folder.
TEST(IniFileTest, LockPathIsBesideTheFile) {
    TempFolder folder;
    WriteWholeFile(folder / "Sys.ini", "");
    IniFile file;
    EXPECT_TRUE(file.LockPath().empty());
    ASSERT_TRUE(file.SetPath(folder / "Sys.ini"));
    EXPECT_EQ(file.LockPath(), folder / "Sys.ini.lock");
}

}  // namespace
}  // namespace lumigrab
