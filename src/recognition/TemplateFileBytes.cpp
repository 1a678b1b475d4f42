/*
 * Reads a whole regular file into an owned array during Open. The move operations hand the array
 * over and leave the source empty with size zero.
 */
#include "recognition/TemplateFileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <utility>

namespace lumigrab::ocr {

namespace {

// Reads exactly `size` bytes; false when the file ends early or a read fails.
bool ReadAll(int fd, unsigned char* into, std::size_t size) {
    // read may return fewer bytes than asked, so the loop continues until done; a call interrupted
    // by a signal is retried.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, into + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

TemplateFileBytes::TemplateFileBytes(TemplateFileBytes&& other) noexcept
    : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}

TemplateFileBytes& TemplateFileBytes::operator=(TemplateFileBytes&& other) noexcept {
    if (this != &other) {
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

bool TemplateFileBytes::Open(const std::string& path) {
    Close();
    // Non-blocking, so that a FIFO put under the name does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status {};
    // An empty regular file skips the block below: Open returns true with no data and size 0.
    bool opened = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (opened && status.st_size > 0) {
        const auto size = static_cast<std::size_t>(status.st_size);
        // The nothrow new turns an allocation failure into a false return instead of an exception.
        data_.reset(new (std::nothrow) unsigned char[size]);
        // If the file holds fewer bytes than fstat reported, the buffer is freed, so a failed Open
        // never leaves partial bytes.
        opened = data_ != nullptr && ReadAll(fd, data_.get(), size);
        if (opened)
            size_ = size;
        else
            data_.reset();
    }
    ::close(fd);
    return opened;
}

void TemplateFileBytes::Close() {
    data_.reset();
    size_ = 0;
}

}  // namespace lumigrab::ocr
