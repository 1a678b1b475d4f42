/*
 * Wraps a libtiff handle opened either on a path or, through client I/O procedures, on a duplicate
 * of a caller's descriptor. Each open builds options whose error handler stores the message on
 * this object and whose warning handler discards warnings. The I/O procedures get the object back
 * as their handle and record the errno of the first failed read or write in systemError_. Close
 * and LastError prefer that system reason over libtiff's message.
 */
#include "output/TiffFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace lumigrab {

// Closing here also closes a descriptor-opened handle's duplicate through CloseProc, but any write
// error is then lost. Close is the path that reports it.
TiffFile::~TiffFile() {
    if (tiff_)
        TIFFClose(tiff_);
}

TIFFOpenOptions* TiffFile::NewOptions() {
    // Cleared at each open so a message left from an earlier file is not reported for this one.
    lastError_.clear();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    // Passes this as the handler's data, so CollectError writes into this object's lastError_.
    TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffFile::CollectError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &TiffFile::IgnoreWarning, nullptr);
    return options;
}

bool TiffFile::Open(const std::filesystem::path& path, const char* mode, std::string& error) {
    TIFFOpenOptions* options = NewOptions();
    tiff_ = TIFFOpenExt(path.c_str(), mode, options);
    TIFFOpenOptionsFree(options);
    if (!tiff_)
        error = LastError("not a readable TIFF file");
    return tiff_ != nullptr;
}

bool TiffFile::OpenDescriptor(int fd, const char* mode, std::string& error) {
    // A duplicate of its own, closed with the handle; the caller's descriptor stays open.
    fd_ = ::dup(fd);
    if (fd_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    // Reset before opening so a failure recorded for an earlier file does not carry over.
    systemError_ = 0;
    TIFFOpenOptions* options = NewOptions();
    // Passes this as the client handle, so every procedure below casts it back to reach fd_ and
    // systemError_.
    tiff_ = TIFFClientOpenExt("", mode, this, &TiffFile::ReadProc, &TiffFile::WriteProc,
                              &TiffFile::SeekProc, &TiffFile::CloseProc, &TiffFile::SizeProc,
                              &TiffFile::NoMapProc, &TiffFile::NoUnmapProc, options);
    TIFFOpenOptionsFree(options);
    if (!tiff_) {
        ::close(fd_);
        fd_ = -1;
        error = LastError("cannot start the TIFF file");
    }
    return tiff_ != nullptr;
}

tmsize_t TiffFile::ReadProc(thandle_t self, void* data, tmsize_t size) {
    auto* file = static_cast<TiffFile*>(self);
    const ssize_t done = ::read(file->fd_, data, static_cast<std::size_t>(size));
    // Keeps only the first failure. Later ones do not overwrite it.
    if (done < 0 && file->systemError_ == 0)
        file->systemError_ = errno;
    return done;
}

tmsize_t TiffFile::WriteProc(thandle_t self, void* data, tmsize_t size) {
    auto* file = static_cast<TiffFile*>(self);
    const auto* bytes = static_cast<const unsigned char*>(data);
    tmsize_t written = 0;
    // Loops over short writes and retries after EINTR, so it returns either the full size or -1.
    while (written < size) {
        const ssize_t done =
            ::write(file->fd_, bytes + written, static_cast<std::size_t>(size - written));
        if (done < 0 && errno == EINTR)
            continue;
        // A write returning 0 makes no progress. It is recorded as ENOSPC so the loop ends with a
        // reason instead of spinning.
        if (done <= 0) {
            if (file->systemError_ == 0)
                file->systemError_ = done < 0 ? errno : ENOSPC;
            return -1;
        }
        written += done;
    }
    return written;
}

toff_t TiffFile::SeekProc(thandle_t self, toff_t offset, int whence) {
    const off_t position =
        ::lseek(static_cast<TiffFile*>(self)->fd_, static_cast<off_t>(offset), whence);
    // A failed lseek becomes the all-ones toff_t value.
    return position < 0 ? static_cast<toff_t>(-1) : static_cast<toff_t>(position);
}

int TiffFile::CloseProc(thandle_t self) {
    auto* file = static_cast<TiffFile*>(self);
    const int result = ::close(file->fd_);
    // Reset to -1 so the object no longer names the closed descriptor.
    file->fd_ = -1;
    return result;
}

toff_t TiffFile::SizeProc(thandle_t self) {
    struct stat info {};
    // Reports size 0 when fstat fails.
    return ::fstat(static_cast<TiffFile*>(self)->fd_, &info) == 0
               ? static_cast<toff_t>(info.st_size)
               : 0;
}

bool TiffFile::Close(std::string& error) {
    if (!tiff_)
        return true;
    // Flushing before TIFFClose is what lets a failure in writing pending data be seen. For
    // example, a full disk during the flush makes WriteProc record ENOSPC, and error then reads
    // "No space left on device".
    const bool flushed = TIFFFlush(tiff_) == 1;
    TIFFClose(tiff_);
    tiff_ = nullptr;
    // Fails on a failed flush, on any recorded system error, or on any library error collected
    // since the open, including one raised while a page was written.
    if (!flushed || systemError_ != 0 || !lastError_.empty()) {
        error = LastError("cannot write the TIFF file");
        return false;
    }
    return true;
}

std::string TiffFile::LastError(const char* fallback) const {
    if (systemError_ != 0)
        return std::strerror(systemError_);
    return lastError_.empty() ? std::string(fallback) : lastError_;
}

int TiffFile::CollectError(TIFF*, void* self, const char*, const char* format, va_list args) {
    // vsnprintf truncates the message to 511 bytes plus the terminator. Only the most recent
    // message is kept.
    char message[512];
    std::vsnprintf(message, sizeof message, format, args);
    static_cast<TiffFile*>(self)->lastError_ = message;
    return 1;  // handled: the global handler stays silent
}

}  // namespace lumigrab
