/*
 * Owns one private read-only mapping of a regular file. Open and move assignment release any
 * earlier mapping first, and the destructor unmaps. A move hands the pointer over and leaves the
 * source empty, so each mapping is unmapped exactly once.
 */
#include "recognition/ReadOnlyMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace lumigrab::ocr {

ReadOnlyMapping::~ReadOnlyMapping() {
    Close();
}

ReadOnlyMapping::ReadOnlyMapping(ReadOnlyMapping&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ReadOnlyMapping& ReadOnlyMapping::operator=(ReadOnlyMapping&& other) noexcept {
    if (this != &other) {
        Close();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

bool ReadOnlyMapping::Open(const std::string& path) {
    // Closing first means a failed Open leaves nothing mapped.
    Close();
    // Non-blocking, so that a FIFO put under the name does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status {};
    // fstat runs on the descriptor, not the path, so the type check and size belong to the file
    // actually opened.
    bool opened = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    // mmap rejects a zero length, so an empty file succeeds with a null pointer and size 0.
    if (opened && status.st_size > 0) {
        void* data =
            mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        opened = data != MAP_FAILED;
        if (opened) {
            data_ = static_cast<unsigned char*>(data);
            size_ = static_cast<std::size_t>(status.st_size);
        }
    }
    ::close(fd);
    return opened;
}

void ReadOnlyMapping::Close() {
    if (data_ != nullptr)
        munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace lumigrab::ocr
