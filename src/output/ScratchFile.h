// A uniquely named scratch file in the system temporary folder ($TMPDIR, else /tmp), removed
// when the object goes away, or by the signal cleanup when the process is interrupted. For
// libraries that only read from a named file, and for working copies the user never sees.
//
// Thread rule: one instance per file; distinct instances never share a name, whatever the
// process or thread.
#pragma once

#include <filesystem>
#include <string>

namespace lumigrab {

class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Creates the empty file; `suffix` (e.g. ".jpg") ends its name.
    bool Create(const std::string& suffix, std::string& error);

    int Fd() const { return fd_; }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    int folderFd_ = -1;
    int registryEntry_ = -1;
};

}  // namespace lumigrab
