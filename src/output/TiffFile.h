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

    // The same on a descriptor open for writing; the descriptor itself stays open. A failed
    // read or write of the file is then reported with the system's reason ("No space left on
    // device"), not only with libtiff's description of what it was doing.
    bool OpenDescriptor(int fd, const char* mode, std::string& error);

    // Flushes pending data and closes; false with the reason when anything failed to be written.
    bool Close(std::string& error);

    TIFF* Handle() const { return tiff_; }

    // The system's reason for the first failed read or write of a descriptor-opened file, else
    // the most recent error the library reported on this handle, else `fallback`.
    std::string LastError(const char* fallback) const;

private:
    TIFFOpenOptions* NewOptions();

    static int CollectError(TIFF*, void* self, const char* module, const char* format,
                            va_list args);
    static int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

    // The descriptor's I/O for libtiff, remembering why a read or write failed.
    static tmsize_t ReadProc(thandle_t self, void* data, tmsize_t size);
    static tmsize_t WriteProc(thandle_t self, void* data, tmsize_t size);
    static toff_t SeekProc(thandle_t self, toff_t offset, int whence);
    static int CloseProc(thandle_t self);
    static toff_t SizeProc(thandle_t self);
    static int NoMapProc(thandle_t, void**, toff_t*) { return 0; }
    static void NoUnmapProc(thandle_t, void*, toff_t) {}

    TIFF* tiff_ = nullptr;
    int fd_ = -1;  // own duplicate of the descriptor given to OpenDescriptor
    int systemError_ = 0;
    std::string lastError_;
};

}  // namespace lumigrab
