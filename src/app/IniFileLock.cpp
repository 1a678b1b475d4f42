#include "app/IniFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumigrab {

IniFileLock::IniFileLock(const std::filesystem::path& lockFile) {
    // Never through a link someone placed there, never blocking on a FIFO.
    const int fd =
        ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    // flock locks belong to the open file, so two threads of one process exclude each other
    // as two processes do.
    int result;
    do {
        result = ::flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

IniFileLock::~IniFileLock() {
    if (fd_ >= 0)
        ::close(fd_);  // releases the lock
}

}  // namespace lumigrab
