// An exclusive lock between processes and threads on one settings file, held on a separate
// lock file beside it ("Sys.ini.lock" beside "Sys.ini"). The settings file itself cannot carry
// the lock: every save replaces it by a rename, and a lock on the replaced file would guard
// nothing. The lock file is created once and never replaced or removed, so every holder
// locks the same file.
//
// Thread rule: one object per holder; the lock is released when the object goes.
#pragma once

#include <filesystem>

namespace lumigrab {

class IniFileLock {
public:
    // Waits until the lock on `lockFile` is held. When the lock file cannot be opened (a
    // folder the user may not write, where the settings cannot be saved either), the object
    // holds nothing and Held() is false.
    explicit IniFileLock(const std::filesystem::path& lockFile);
    ~IniFileLock();
    IniFileLock(const IniFileLock&) = delete;
    IniFileLock& operator=(const IniFileLock&) = delete;

    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace lumigrab
