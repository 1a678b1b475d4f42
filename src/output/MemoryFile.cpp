/*
 * Owns a memfd: Create opens it, encoders write through Fd, Read and ReadAll pull bytes back with
 * ReadFully, and the destructor closes it. Create must succeed before any read.
 */
#include "output/MemoryFile.h"

#include "imaging/InputFile.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumigrab {

MemoryFile::~MemoryFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool MemoryFile::Create(std::string& error) {
    // MFD_CLOEXEC keeps the descriptor out of programs started through exec.
    fd_ = ::memfd_create("lumigrab", MFD_CLOEXEC);
    if (fd_ < 0)
        error = std::strerror(errno);
    return fd_ >= 0;
}

bool MemoryFile::Read(std::uint64_t offset, std::uint64_t length, std::vector<std::uint8_t>& data,
                      std::string& error) const {
    return ReadFully(fd_, offset, length, data, error);
}

bool MemoryFile::ReadAll(std::vector<std::uint8_t>& data, std::string& error) const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // The size comes from fstat, so ReadAll gets every byte written, whatever the current offset
    // is.
    return Read(0, static_cast<std::uint64_t>(info.st_size), data, error);
}

}  // namespace lumigrab
