/*
 * Keeps one descriptor of a regular file together with the size and modification time it had at
 * Open. Unchanged compares a fresh fstat of the descriptor against them, and ReadAt does that
 * check before a bounded positional read. pread leaves the descriptor's file offset alone, so
 * concurrent reads do not disturb each other.
 */
#include "recognition/TemplateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumigrab::ocr {

TemplateFile::~TemplateFile() {
    Close();
}

bool TemplateFile::Open(const std::string& path) {
    // Any earlier descriptor is dropped first, so a failed Open leaves the object closed.
    Close();
    // Non-blocking, so that a FIFO put under the name does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status {};
    // Anything but a regular file is refused, and its descriptor is closed before returning.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<std::size_t>(status.st_size);
    modified_ = status.st_mtim;
    return true;
}

void TemplateFile::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
    modified_ = {};
}

bool TemplateFile::Unchanged() const {
    struct stat status {};
    return fd_ >= 0 && fstat(fd_, &status) == 0 &&
           static_cast<std::size_t>(status.st_size) == size_ &&
           status.st_mtim.tv_sec == modified_.tv_sec && status.st_mtim.tv_nsec == modified_.tv_nsec;
}

bool TemplateFile::ReadAt(std::size_t offset, unsigned char* into, std::size_t count) const {
    return Unchanged() && ReadAtUnchecked(offset, into, count);
}

bool TemplateFile::ReadAtUnchecked(std::size_t offset, unsigned char* into,
                                   std::size_t count) const {
    // Bounds are checked against the size at open, written so that offset + count cannot overflow:
    // with size 100, offset 90 and count 20 the read fails.
    if (fd_ < 0 || offset > size_ || count > size_ - offset)
        return false;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got =
            ::pread(fd_, into + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // A return of zero is end of file before `count` bytes, as when the file was cut short.
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace lumigrab::ocr
