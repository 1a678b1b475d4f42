// Where the per-user folders are, after the XDG base-directory and user-dirs conventions.
// Every function reads the environment when called, so a test or a caller that changes
// HOME or an XDG variable sees the change at once. Reentrant as long as nobody changes the
// environment concurrently.
#pragma once

#include <filesystem>

namespace lumigrab {

// $HOME, else the home folder of the user's account; empty when neither is known.
std::filesystem::path HomeFolder();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path ConfigHome();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path DataHome();
// $XDG_PICTURES_DIR when it is an absolute path, else the XDG_PICTURES_DIR entry of
// user-dirs.dirs in ConfigHome(), else ~/Pictures.
std::filesystem::path PicturesFolder();
// The folder of the running program; empty when it cannot be found.
std::filesystem::path ExecutableFolder();
// ConfigHome()/lumigrab/Sys.ini.
std::filesystem::path DefaultSettingsFile();

}  // namespace lumigrab
