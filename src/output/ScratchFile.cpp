/*
 * Creates a uniquely named scratch file with mkstemps and registers it for removal on interrupt.
 * The destructor unregisters it, closes it and deletes it.
 */
#include "output/ScratchFile.h"

#include "output/TemporaryFileRegistry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace lumigrab {

ScratchFile::~ScratchFile() {
    // Unregistering before the unlink means a later interrupt cannot remove this name once another
    // file has taken it.
    UnregisterTemporaryFile(registryEntry_);
    if (fd_ >= 0)
        ::close(fd_);
    if (!path_.empty())
        ::unlink(path_.c_str());
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

bool ScratchFile::Create(const std::string& suffix, std::string& error) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) {
        error = "no temporary folder: " + ec.message();
        return false;
    }
    std::string name = (folder / ("lumigrab-XXXXXX" + suffix)).string();
    fd_ = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (fd_ < 0) {
        error = folder.string() + ": " + std::strerror(errno);
        return false;
    }
    path_ = name;
    folderFd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ >= 0)
        registryEntry_ = RegisterTemporaryFile(folderFd_, path_.filename().c_str());
    return true;
}

}  // namespace lumigrab
