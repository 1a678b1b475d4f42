#include "output/TiffFile.h"

#include <cstdarg>
#include <cstdio>

namespace lumigrab {

TiffFile::~TiffFile() {
    if (tiff_)
        TIFFClose(tiff_);
}

bool TiffFile::Open(const std::filesystem::path& path, const char* mode, std::string& error) {
    lastError_.clear();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffFile::CollectError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &TiffFile::IgnoreWarning, nullptr);
    tiff_ = TIFFOpenExt(path.c_str(), mode, options);
    TIFFOpenOptionsFree(options);
    if (!tiff_)
        error = LastError("not a readable TIFF file");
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
