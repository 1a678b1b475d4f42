#include "output/TiffFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace lumigrab {

TiffFile::~TiffFile() {
    if (tiff_)
        TIFFClose(tiff_);
}

TIFFOpenOptions* TiffFile::NewOptions() {
    lastError_.clear();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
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
    // libtiff closes the descriptor it was given, so it gets its own duplicate.
    const int own = ::dup(fd);
    if (own < 0) {
        error = std::strerror(errno);
        return false;
    }
    TIFFOpenOptions* options = NewOptions();
    tiff_ = TIFFFdOpenExt(own, "", mode, options);
    TIFFOpenOptionsFree(options);
    if (!tiff_) {
        ::close(own);
        error = LastError("cannot start the TIFF file");
    }
    return tiff_ != nullptr;
}

bool TiffFile::Close(std::string& error) {
    if (!tiff_)
        return true;
    const bool flushed = TIFFFlush(tiff_) == 1;
    TIFFClose(tiff_);
    tiff_ = nullptr;
    if (!flushed || !lastError_.empty()) {
        error = LastError("cannot write the TIFF file");
        return false;
    }
    return true;
}

std::string TiffFile::LastError(const char* fallback) const {
    return lastError_.empty() ? std::string(fallback) : lastError_;
}

int TiffFile::CollectError(TIFF*, void* self, const char*, const char* format, va_list args) {
    char message[512];
    std::vsnprintf(message, sizeof message, format, args);
    static_cast<TiffFile*>(self)->lastError_ = message;
    return 1;  // handled: the global handler stays silent
}

}  // namespace lumigrab
