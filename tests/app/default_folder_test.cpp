/*
 * Checks which folder DefaultFolder picks and creates, trying in turn a Folivo folder in the
 * pictures folder, a Folivo folder in the data home, the data home itself, and a Folivo folder
 * beside the executable. It also checks how PicturesFolder, ConfigHome, DataHome and
 * DefaultSettingsFile read the XDG variables and user-dirs.dirs. The fixture points HOME and each
 * XDG variable into a temporary folder, so every test starts from the same environment and changes
 * only what it examines.
 */
#include "app/DefaultFolder.h"

#include "app/ScopedEnvironment.h"
#include "app/StandardPaths.h"
#include "app/TempFolder.h"

#include <gtest/gtest.h>

namespace lumigrab {
namespace {

using testing::ScopedEnvironment;
using testing::TempFolder;
using testing::WriteWholeFile;

namespace fs = std::filesystem;

class DefaultFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set returns the environment, so calls chain.
        environment_.Set("HOME", (folder_ / "home").string())
            .Set("XDG_CONFIG_HOME", (folder_ / "config").string())
            .Set("XDG_DATA_HOME", (folder_ / "data").string())
            .Set("XDG_PICTURES_DIR", (folder_ / "pictures").string());
        // This regular file serves as the parent that makes Unusable impossible to create.
        WriteWholeFile(folder_ / "plain-file", "x");
    }

    // A folder that can never be created, not even by root: its parent is a regular file.
    std::string Unusable() const { return (folder_ / "plain-file" / "sub").string(); }

    TempFolder folder_;
    ScopedEnvironment environment_;
};

TEST_F(DefaultFolderTest, PicturesFolderFirstAndCreated) {
    EXPECT_EQ(DefaultFolder(), (folder_ / "pictures" / "Folivo").string());
    EXPECT_TRUE(fs::is_directory(folder_ / "pictures" / "Folivo"));
}

TEST_F(DefaultFolderTest, DataFolderWhenPicturesFolderCannotBeCreated) {
    environment_.Set("XDG_PICTURES_DIR", Unusable());
    EXPECT_EQ(DefaultFolder(), (folder_ / "data" / "Folivo").string());
    EXPECT_TRUE(fs::is_directory(folder_ / "data" / "Folivo"));
}

// A file named Folivo in the data home blocks the subfolder, so the data home itself is returned.
TEST_F(DefaultFolderTest, DataFolderItselfWhenNoFolivoFolderCanBeMadeInIt) {
    environment_.Set("XDG_PICTURES_DIR", Unusable());
    fs::create_directories(folder_ / "data");
    WriteWholeFile(folder_ / "data" / "Folivo", "a file, not a folder");
    EXPECT_EQ(DefaultFolder(), (folder_ / "data").string());
}

TEST_F(DefaultFolderTest, AFileNamedFolivoIsNoFolder) {
    fs::create_directories(folder_ / "pictures");
    WriteWholeFile(folder_ / "pictures" / "Folivo", "a file, not a folder");
    // The file blocks the pictures choice, so the data home's Folivo folder is used instead.
    EXPECT_EQ(DefaultFolder(), (folder_ / "data" / "Folivo").string());
}

TEST_F(DefaultFolderTest, BesideTheProgramWhenNeitherCanBeCreated) {
    environment_.Set("XDG_PICTURES_DIR", Unusable()).Set("XDG_DATA_HOME", Unusable());
    const fs::path expected = ExecutableFolder() / "Folivo";
    // Only a folder this test created is removed afterwards.
    const bool existedBefore = fs::exists(expected);
    EXPECT_EQ(DefaultFolder(), expected.string());
    if (!existedBefore)
        fs::remove(expected);
}

TEST_F(DefaultFolderTest, PicturesFolderFromUserDirsFile) {
    // Setting nullptr unsets the variable, so user-dirs.dirs is read. $HOME in it expands to the
    // test's HOME.
    environment_.Set("XDG_PICTURES_DIR", nullptr);
    fs::create_directories(folder_ / "config");
    WriteWholeFile(folder_ / "config" / "user-dirs.dirs",
                   "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                   "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(PicturesFolder(), folder_ / "home" / "Bilder");
    EXPECT_EQ(DefaultFolder(), (folder_ / "home" / "Bilder" / "Folivo").string());
}

TEST_F(DefaultFolderTest, UserDirsEntryPointingAtHomeMeansNone) {
    environment_.Set("XDG_PICTURES_DIR", nullptr);
    fs::create_directories(folder_ / "config");
    WriteWholeFile(folder_ / "config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\"\n");
    // An entry equal to $HOME itself counts as unset, so the default Pictures folder under home
    // applies.
    EXPECT_EQ(PicturesFolder(), folder_ / "home" / "Pictures");
}

// Each relative value falls back to its default under HOME.
TEST_F(DefaultFolderTest, RelativeXdgValuesAreIgnored) {
    environment_.Set("XDG_CONFIG_HOME", "relative/config")
        .Set("XDG_DATA_HOME", "relative/data")
        .Set("XDG_PICTURES_DIR", "relative/pictures");
    EXPECT_EQ(ConfigHome(), folder_ / "home" / ".config");
    EXPECT_EQ(DataHome(), folder_ / "home" / ".local" / "share");
    EXPECT_EQ(PicturesFolder(), folder_ / "home" / "Pictures");
}

TEST_F(DefaultFolderTest, SettingsFileUnderConfigHome) {
    EXPECT_EQ(DefaultSettingsFile(), folder_ / "config" / "lumigrab" / "Sys.ini");
    // Without XDG_CONFIG_HOME the settings file moves under HOME/.config.
    environment_.Set("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(DefaultSettingsFile(), folder_ / "home" / ".config" / "lumigrab" / "Sys.ini");
}

}  // namespace
}  // namespace lumigrab
