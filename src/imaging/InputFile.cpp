/*
 * Opens an input only when it is a non-empty regular file within kMaxInputFileBytes, and keeps its
 * path, descriptor and size for later positional reads. Open must succeed before Read, which
 * passes the kept descriptor to ReadFully; ReadInputFile chains the two to load a whole file.
 */
#include "imaging/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumigrab {
namespace {

// What a file that is not a regular file is, in the user's words.
std::string DescribeSpecialFile(mode_t mode) {
    if (S_ISDIR(mode))
        return "is a folder, not an image file";
    if (S_ISFIFO(mode))
        return "is a named pipe (FIFO), not an image file";
    if (S_ISSOCK(mode))
        return "is a socket, not an image file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device, not an image file";
    return "is not a regular file";
}

}  // namespace

// fd_ stays -1 unless open succeeded, so only a real descriptor is closed.
InputFile::~InputFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool InputFile::Open(const std::filesystem::path& path, std::string& reason) {
    // Kept even when Open fails.
    path_ = path;
    // Looked at before opening: opening some devices has effects of its own.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = DescribeSpecialFile(info.st_mode);
        return false;
    }
    // Non-blocking, and checked again on the descriptor: the name may have been replaced by a
    // named pipe in between.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = DescribeSpecialFile(info.st_mode);
        return false;
    }
    // From here a failure leaves fd_ open; the destructor closes it.
    if (info.st_size == 0) {
        reason = "empty file";
        return false;
    }
    // The cap is 1 << 30 bytes: a 1073741825-byte file is refused unread.
    if (static_cast<std::uint64_t>(info.st_size) > kMaxInputFileBytes) {
        reason = "file of " + std::to_string(info.st_size) +
                 " bytes is larger than any picture this program reads";
        return false;
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool InputFile::Read(std::uint64_t offset, std::uint64_t length, std::vector<std::uint8_t>& bytes,
                     std::string& reason) const {
    return ReadFully(fd_, offset, length, bytes, reason);
}

bool ReadFully(int fd, std::uint64_t offset, std::uint64_t length, std::vector<std::uint8_t>& bytes,
               std::string& reason) {
    // Sized before reading, so on failure bytes keeps this length with only part of it filled; a
    // length of 0 reads nothing and succeeds.
    bytes.resize(length);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done,
                                    static_cast<off_t>(offset + done));
        // A read cut short by a signal is retried at the same position.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // pread returning 0 means the end of the file came before length bytes.
            reason = got < 0 ? std::strerror(errno) : "the file shrank while it was read";
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool ReadInputFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
                   std::string& reason) {
    InputFile file;
    // Read runs only after Open succeeded, taking the size Open recorded.
    return file.Open(path, reason) && file.Read(0, file.Size(), bytes, reason);
}

}  // namespace lumigrab
