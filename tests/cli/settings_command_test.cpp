/*
 * Runs the built program's settings command with XDG_CONFIG_HOME and XDG_PICTURES_DIR pointing
 * into a temporary folder. Without --config it creates lumigrab/Sys.ini under the config folder
 * and prints each entry as "SECTION.key = value" in the order of SystemSettings().Entries(), then
 * a final Caption line. With --config it reads and rewrites the given file. When that file cannot
 * be written or is not a regular file, the command prints defaults and exits 1.
 */
#include "app/IniDocument.h"
#include "app/SystemSettings.h"
#include "app/TempFolder.h"
#include "cli/CliRunner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

namespace lumigrab {
namespace {

using testing::ReadWholeFile;
using testing::RunCli;
using testing::TempFolder;
using testing::WriteWholeFile;

namespace fs = std::filesystem;

class SettingsCommandTest : public ::testing::Test {
protected:
    // The child gets these NAME=value variables, so its default settings and pictures folders lie
    // inside the test folder.
    std::vector<std::string> Environment() const {
        return {"XDG_CONFIG_HOME=" + (folder_ / "config").string(),
                "XDG_PICTURES_DIR=" + (folder_ / "pictures").string()};
    }

    TempFolder folder_;
};

TEST_F(SettingsCommandTest, CreatesDefaultFileAndPrintsWhatItHolds) {
    const auto result = RunCli({"settings"}, Environment());
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");

    const fs::path file = folder_ / "config" / "lumigrab" / "Sys.ini";
    const IniDocument written = IniDocument::Parse(ReadWholeFile(file));
    const std::vector<std::string> lines = testing::OutputLines(result.out);
    const std::vector<SettingsEntry> entries = SystemSettings().Entries();
    // There is one printed line per entry plus the Caption line. Each printed value must equal the
    // value written for that entry in the file.
    ASSERT_EQ(lines.size(), entries.size() + 1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string prefix = std::string(entries[i].section) + "." + entries[i].key + " = ";
        ASSERT_EQ(lines[i].rfind(prefix, 0), 0u) << lines[i];
        EXPECT_EQ(written.Find(entries[i].section, entries[i].key), lines[i].substr(prefix.size()));
    }
    EXPECT_EQ(lines.back(), "PapyrexQt.Caption = ");
    // The default folder is Folivo under the folder from XDG_PICTURES_DIR.
    EXPECT_EQ(written.Get("FILE", "FOLDPATH"), (folder_ / "pictures" / "Folivo").string());
}

TEST_F(SettingsCommandTest, ConfigOptionCanonicalisesThatFile) {
    const fs::path file = folder_ / "mine.ini";
    // Lower-case section and key names are matched and printed in canonical spelling. ROTATION=45
    // comes out as OTHER.ROTATION = 0, and the non-ASCII caption survives unchanged. No default
    // file is created.
    WriteWholeFile(file, "[PapyrexQt]\nCaption=伴侣程序\n[image]\njpgquality=95\nROTATION=45\n");
    const auto result = RunCli({"--config", file.string(), "settings"}, Environment());
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("IMAGE.JPGQuality = 95\n"), std::string::npos);
    EXPECT_NE(result.out.find("OTHER.ROTATION = 0\n"), std::string::npos);
    EXPECT_NE(result.out.find("PapyrexQt.Caption = 伴侣程序\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder_ / "config" / "lumigrab" / "Sys.ini"));

    const IniDocument written = IniDocument::Parse(ReadWholeFile(file));
    EXPECT_EQ(written.Get("IMAGE", "JPGQuality"), "95");
    EXPECT_EQ(written.Get("PapyrexQt", "Caption"), "伴侣程序");
    // Language.Current is absent from the input but present after the rewrite, with the value CN.
    EXPECT_EQ(written.Get("Language", "Current"), "CN");
}

// The parent of the config path is a regular file, so the file cannot be written. The path is
// named on standard error, and the default JPGQuality of 70 is still printed.
TEST_F(SettingsCommandTest, UnwritableLocationPrintsDefaultsAndFails) {
    WriteWholeFile(folder_ / "plain-file", "x");
    const std::string file = (folder_ / "plain-file" / "Sys.ini").string();
    const auto result = RunCli({"--config=" + file, "settings"}, Environment());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find(file), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("IMAGE.JPGQuality = 70\n"), std::string::npos);
}

// Opening a FIFO for reading would block with no writer. Instead it is refused as not a regular
// file, defaults are printed, and the FIFO is left in place.
TEST_F(SettingsCommandTest, FifoAsConfigRunsOnDefaultsWithoutBlockingOrWriting) {
    const fs::path fifo = folder_ / "Sys.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto result = RunCli({"--config", fifo.string(), "settings"}, Environment());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("not a regular file"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("IMAGE.JPGQuality = 70\n"), std::string::npos);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// The settings are read through the link, and the rewrite goes to the link's target, which gains
// Language.Current. The link itself stays a link.
TEST_F(SettingsCommandTest, SymbolicLinkAsConfigIsFollowed) {
    fs::create_directories(folder_ / "dotfiles");
    WriteWholeFile(folder_ / "dotfiles" / "Sys.ini", "[IMAGE]\nJPGQuality=91\n");
    fs::create_symlink(folder_ / "dotfiles" / "Sys.ini", folder_ / "link.ini");
    const auto result =
        RunCli({"--config", (folder_ / "link.ini").string(), "settings"}, Environment());
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("IMAGE.JPGQuality = 91\n"), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.ini"));
    EXPECT_EQ(IniDocument::Parse(ReadWholeFile(folder_ / "dotfiles" / "Sys.ini"))
                  .Get("Language", "Current"),
              "CN");
}

}  // namespace
}  // namespace lumigrab
