// A regular file mapped read-only into memory for as long as the object lives. Loaded OCR
// templates read their model data from the mapping: no copy is made, the pages come straight
// from the file cache and are shared by every process that loads the same template.
//
// The file must not be cut short in place while mapped (the pages beyond its new end would be
// gone); templates are replaced by writing a new file, and a file renamed or deleted after
// loading stays readable through the mapping.
//
// Thread rule: one thread per object; the mapped bytes may be read from any thread.
#pragma once

#include <cstddef>
#include <string>

namespace lumigrab::ocr {

class ReadOnlyMapping {
public:
    ReadOnlyMapping() = default;
    ~ReadOnlyMapping();
    ReadOnlyMapping(ReadOnlyMapping&& other) noexcept;
    ReadOnlyMapping& operator=(ReadOnlyMapping&& other) noexcept;
    ReadOnlyMapping(const ReadOnlyMapping&) = delete;
    ReadOnlyMapping& operator=(const ReadOnlyMapping&) = delete;

    // Maps the regular file at `path` (an empty file maps as no bytes). False, and nothing
    // mapped, for a missing file, a device, a pipe or a directory, or when mapping fails.
    bool Open(const std::string& path);
    void Close();

    const unsigned char* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace lumigrab::ocr
