// The bytes of a template file, read whole into memory for as long as the object lives. Loaded
// OCR templates read their model data from here without a further copy.
//
// The bytes are the program's own: a template rewritten, cut short or deleted after loading
// (say by copying a new one over it while the program runs) leaves the loaded models intact.
// A mapping of the file would share its pages but would fault on a file cut short in place.
//
// Thread rule: one thread per object; the bytes may be read from any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace lumigrab::ocr {

class TemplateFileBytes {
public:
    TemplateFileBytes() = default;
    TemplateFileBytes(TemplateFileBytes&& other) noexcept;
    TemplateFileBytes& operator=(TemplateFileBytes&& other) noexcept;

    // Reads the regular file at `path` (an empty file gives no bytes). False, and no bytes, for
    // a missing file, a device, a pipe or a directory, when memory cannot be had, or when the
    // file cannot be read to its end.
    bool Open(const std::string& path);
    void Close();

    const unsigned char* Data() const { return data_.get(); }
    std::size_t Size() const { return size_; }

private:
    std::unique_ptr<unsigned char[]> data_;
    std::size_t size_ = 0;
};

}  // namespace lumigrab::ocr
