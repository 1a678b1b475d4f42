/*
 * Turns one NameClock reading into date and time texts and the effective folder, and creates
 * folders before files are written. FolderExists is the test CreateFolder uses both before and
 * after creating, so a folder counts as ready whenever anything of that name exists.
 */
#include "app/StorageLayout.h"

#include <cstdio>
#include <ctime>
#include <system_error>

namespace lumigrab {

NameClock NameClock::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is the reentrant form. tm counts years from 1900 and months from 0, hence the
    // offsets.
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string NameClock::DateText() const {
    char text[32];
    // Zero-padded fields: year 7, month 3, day 9 give "00070309".
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    return text;
}

std::string NameClock::TimeText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%02d", hour, minute, second);
    return text;
}

std::filesystem::path EffectiveFolder(const std::filesystem::path& storageFolder, bool dateFolder,
                                      const NameClock& clock) {
    return dateFolder ? storageFolder / clock.DateText() : storageFolder;
}

bool FolderExists(const std::filesystem::path& path) {
    std::string text = path.string();
    // Only one trailing separator is dropped, and never the whole of "/" (size above 1).
    if (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    if (text.empty())
        return false;
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(text), error);
}

bool CreateFolder(const std::filesystem::path& path) {
    if (FolderExists(path))
        return true;
    std::error_code error;
    // The error code is ignored; success is judged by checking again afterwards.
    std::filesystem::create_directories(path, error);
    return FolderExists(path);
}

bool MakeDirectories(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    // A bare file name has no folder part and needs nothing created.
    if (folder.empty())
        return true;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}

bool PrepareStorageFolders(const std::filesystem::path& storageFolder,
                           const std::filesystem::path& effectiveFolder) {
    // && short-circuits, so the effective folder is not tried once the storage folder cannot be
    // made.
    return CreateFolder(storageFolder) && CreateFolder(effectiveFolder);
}

}  // namespace lumigrab
