// libtiff adapter: a TIFF handle whose errors are collected on the handle instead of going to
// libtiff's process-wide handlers (which print to stderr and are shared by every thread).
//
// Thread rule: one instance per file, used by one thread at a time.
#pragma once

#include <tiffio.h>

#include <filesystem>
#include <string>

namespace lumigrab {

class TiffFile {
public:
    TiffFile() = default;
    ~TiffFile();
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;

    // `mode` as for TIFFOpen ("r", "w", ...). False with the library's reason in `error`.
    bool Open(const std::filesystem::path& path, const char* mode, std::string& error);

    // The same on a descriptor open for writing; the descriptor itself stays open.
    bool OpenDescriptor(int fd, const char* mode, std::string& error);

    // Flushes pending data and closes; false with the reason when anything failed to be written.
    bool Close(std::string& error);

    TIFF* Handle() const { return tiff_; }

    // The most recent error the library reported on this handle, or `fallback` when none.
    std::string LastError(const char* fallback) const;

private:
    TIFFOpenOptions* NewOptions();

    static int CollectError(TIFF*, void* self, const char* module, const char* format,
                            va_list args);
    static int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

    TIFF* tiff_ = nullptr;
    std::string lastError_;
};

}  // namespace lumigrab
