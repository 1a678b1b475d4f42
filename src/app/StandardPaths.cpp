/*
 * Finds per-user folders from the environment, with the account database as the last resort for
 * the home folder. HomeFolder is the base that ConfigHome, DataHome and PicturesFolder fall back
 * on, and ConfigHome in turn locates user-dirs.dirs and the default settings file. When no
 * absolute answer is found, a function returns an empty path, and each function built on another
 * one passes that emptiness on instead of building a relative path.
 */
#include "app/StandardPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;

// The variable's value when it is an absolute path; the XDG conventions say relative values
// are to be ignored.
fs::path AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and a relative value both give an empty path, which every caller treats as
    // "not set".
    if (value == nullptr || value[0] != '/')
        return {};
    return fs::path(value);
}

// The XDG_PICTURES_DIR line of user-dirs.dirs: XDG_PICTURES_DIR="$HOME/Pictures" or an
// absolute path in double quotes. A value that is the home folder itself means "disabled".
fs::path PicturesFolderFromUserDirs() {
    // A missing or unreadable file ends the loop at once and gives an empty path.
    std::ifstream in(ConfigHome() / "user-dirs.dirs");
    static constexpr std::string_view kPrefix = "XDG_PICTURES_DIR=\"";
    std::string line;
    while (std::getline(in, line)) {
        std::string_view text = line;
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
            text.remove_prefix(1);
        }
        // Only the first line that carries the key counts: its value is returned or rejected
        // without reading further lines.
        if (!text.starts_with(kPrefix))
            continue;
        text.remove_prefix(kPrefix.size());
        const std::size_t close = text.find('"');
        // A value with no closing quote is rejected.
        if (close == std::string_view::npos)
            return {};
        text = text.substr(0, close);
        fs::path folder;
        if (text.starts_with("$HOME")) {
            const std::string_view rest = text.substr(5);
            // Only "$HOME" alone or "$HOME/..." is expanded; "$HOMEx" is refused.
            if (!rest.empty() && rest.front() != '/')
                return {};
            folder = HomeFolder();
            if (folder.empty())
                return {};
            folder += fs::path(std::string(rest));
        } else if (text.starts_with("/")) {
            folder = fs::path(std::string(text));
        } else {
            return {};
        }
        // Both sides are normalised with a trailing separator, so "/home/u" and "/home/u/" compare
        // equal. An entry that names the home folder then falls through to the ~/Pictures default.
        if ((folder / "").lexically_normal() == (HomeFolder() / "").lexically_normal())
            return {};
        return folder;
    }
    return {};
}

}  // namespace

fs::path HomeFolder() {
    if (fs::path home = AbsoluteFromEnvironment("HOME"); !home.empty())
        return home;
    // sysconf returns -1 when it has no suggestion, and 16384 bytes are used instead.
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // The reentrant getpwuid_r is used; its home folder is accepted only when it is present and
    // absolute.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return fs::path(found->pw_dir);
    }
    return {};
}

fs::path ConfigHome() {
    if (fs::path folder = AbsoluteFromEnvironment("XDG_CONFIG_HOME"); !folder.empty()) {
        return folder;
    }
    const fs::path home = HomeFolder();
    return home.empty() ? fs::path() : home / ".config";
}

fs::path DataHome() {
    if (fs::path folder = AbsoluteFromEnvironment("XDG_DATA_HOME"); !folder.empty()) {
        return folder;
    }
    const fs::path home = HomeFolder();
    return home.empty() ? fs::path() : home / ".local" / "share";
}

fs::path PicturesFolder() {
    if (fs::path folder = AbsoluteFromEnvironment("XDG_PICTURES_DIR"); !folder.empty()) {
        return folder;
    }
    if (fs::path folder = PicturesFolderFromUserDirs(); !folder.empty())
        return folder;
    const fs::path home = HomeFolder();
    return home.empty() ? fs::path() : home / "Pictures";
}

fs::path ExecutableFolder() {
    std::error_code error;
    // /proc/self/exe links to the running program on Linux; any error reading it gives an empty
    // path.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : executable.parent_path();
}

fs::path DefaultSettingsFile() {
    const fs::path config = ConfigHome();
    return config.empty() ? fs::path() : config / "lumigrab" / "Sys.ini";
}

}  // namespace lumigrab
