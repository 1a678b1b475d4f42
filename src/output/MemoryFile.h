// An anonymous file in memory (memfd) for encoders that write to a descriptor when the bytes
// are wanted in memory: nothing touches the disk or a temporary folder, and it vanishes when
// closed.
//
// Thread rule: one instance per file, used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumigrab {

class MemoryFile {
public:
    MemoryFile() = default;
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool Create(std::string& error);
    int Fd() const { return fd_; }

    // `length` bytes from `offset`; false with the reason when they are not all there.
    bool Read(std::uint64_t offset, std::uint64_t length, std::vector<std::uint8_t>& data,
              std::string& error) const;
    // Everything written so far.
    bool ReadAll(std::vector<std::uint8_t>& data, std::string& error) const;

private:
    int fd_ = -1;
};

}  // namespace lumigrab
