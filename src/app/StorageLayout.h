// Where captured files go: the storage folder, its optional date sub-folder (the effective
// folder) and the helpers that make sure a folder exists before a file is written into it.
#pragma once

#include <filesystem>
#include <string>

namespace lumigrab {

// One reading of the local clock; every name built for one file uses the same reading.
struct NameClock {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    static NameClock Now();
    std::string DateText() const;  // "%04d%02d%02d"
    std::string TimeText() const;  // "%02d%02d%02d"
};

// The storage folder, or with the date folder on the storage folder / "YYYYMMDD".
std::filesystem::path EffectiveFolder(const std::filesystem::path& storageFolder, bool dateFolder,
                                      const NameClock& clock);

// True when a file or folder of that name exists; one trailing "/" or "\" is ignored.
bool FolderExists(const std::filesystem::path& path);

// Creates every missing level of the folder; true when it exists afterwards.
bool CreateFolder(const std::filesystem::path& path);

// Creates every missing folder of the path's folder part (all before its last separator);
// true when that folder exists afterwards.
bool MakeDirectories(const std::filesystem::path& path);

// The start-up step: makes sure the storage folder and then the effective folder exist.
// Failures are not shown; writing into a missing folder fails and is reported then.
bool PrepareStorageFolders(const std::filesystem::path& storageFolder,
                           const std::filesystem::path& effectiveFolder);

}  // namespace lumigrab
