// Access to one INI file on disk by section and key (Sys.ini). Reads go to the file each
// time, as the private-profile functions do; writes replace the whole file at once through a
// temporary file in the same folder and a rename, so a failed write leaves the previous file
// intact and no reader ever sees half a file.
//
// Not thread-safe: one thread at a time (the user-interface thread of the desktop program,
// the main thread of lumigrab-cli). A copy refers to the same file.
#pragma once

#include "app/IniDocument.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumigrab {

class IniFile {
public:
    // Stores the path when a file or folder of that name exists and returns true; otherwise
    // returns false and keeps the old path.
    bool SetPath(const std::filesystem::path& path);
    // Empty until SetPath succeeded.
    const std::filesystem::path& Path() const { return path_; }

    // The value with the private-profile rules of IniDocument; the empty text when the key,
    // the file or the path is missing.
    std::string ReadString(std::string_view section, std::string_view key) const;
    // With force false a key that does not exist yet is left alone and the result is true.
    // Otherwise the value is written; the result is whether the file was replaced.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value,
                     bool force) const;

    // The whole file as UTF-8 text (a legacy file converted, see IniFileEncoding.h): an empty
    // document when the file does not exist (any more), nothing when no path is set or the
    // file cannot be read or is not a regular file (a device or a FIFO is never opened for
    // reading in a way that could block).
    std::optional<IniDocument> ReadDocument() const;
    // Replaces the file with the document (temporary file, flush to disk, rename). The file
    // keeps its permissions; a symbolic link keeps pointing at the replaced file. False when
    // no path is set, the path names something other than a regular file (a device, a FIFO,
    // a folder: never replaced), or anything fails, and then the previous file is untouched.
    bool WriteDocument(const IniDocument& document) const;

    // The lock file that serialises read-change-write cycles on this file between processes:
    // beside the file a symbolic link points at, so every way to the file shares one lock.
    // Empty when no path is set.
    std::filesystem::path LockPath() const;

private:
    std::filesystem::path path_;
};

// True when `path` can hold settings: nothing is there yet, or a regular file is (symbolic
// links followed). A device, FIFO, socket or folder cannot.
bool CanHoldSettings(const std::filesystem::path& path);

}  // namespace lumigrab
