// A template file kept open for reading at any offset, so that a classifier reads at load only
// what its first stage needs and the rest of a class's model when the class is first compared.
//
// Reads copy the bytes into the program's memory (pread), never map the file: a mapped file cut
// short in place faults the reader. The open descriptor keeps the loaded file's contents even
// when another file is renamed over its name or the name is deleted. A file rewritten in place
// is noticed by its size or modification time, and every later read fails.
//
// Thread rule: Open and Close on one thread; ReadAt from any number of threads at once.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

namespace lumigrab::ocr {

class TemplateFile {
public:
    TemplateFile() = default;
    TemplateFile(const TemplateFile&) = delete;
    TemplateFile& operator=(const TemplateFile&) = delete;
    ~TemplateFile();

    // Opens the regular file at `path`. False for a missing file, a device, a pipe or a
    // directory.
    bool Open(const std::string& path);
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    // The file's size when it was opened.
    std::size_t Size() const { return size_; }
    // Reads `count` bytes at `offset` into `into`. False when they lie beyond the size the file
    // had when opened, the read fails, or the file has changed since it was opened.
    bool ReadAt(std::size_t offset, unsigned char* into, std::size_t count) const;
    // Reads like ReadAt without asking first whether the file has changed: for a run of many
    // small reads (loading reads thousands of records) that ends with one call of Unchanged.
    // Bytes of a file changed meanwhile may be mixed, but never read beyond the size the file
    // had when opened.
    bool ReadAtUnchecked(std::size_t offset, unsigned char* into, std::size_t count) const;
    // True when the file has the size and modification time it had when opened.
    bool Unchanged() const;

private:
    int fd_ = -1;
    std::size_t size_ = 0;
    timespec modified_{};
};

}  // namespace lumigrab::ocr
