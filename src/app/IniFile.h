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

    // The whole file: an empty document when the file does not exist (any more), nothing when
    // no path is set or the file exists but cannot be read.
    std::optional<IniDocument> ReadDocument() const;
    // Replaces the file with the document (temporary file, flush to disk, rename). The file
    // keeps its permissions; a symbolic link keeps pointing at the replaced file. False when
    // no path is set or anything fails, and then the previous file is untouched.
    bool WriteDocument(const IniDocument& document) const;

private:
    std::filesystem::path path_;
};

}  // namespace lumigrab
