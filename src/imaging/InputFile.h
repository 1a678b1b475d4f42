// Files given as inputs. Only regular files are opened: a folder, a named pipe (which would
// block the reader for ever) or a device is refused with what it is.
//
// Thread rule: one instance per file, used by one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lumigrab {

// Larger files are refused unread: no picture within the pixel limit needs that much.
inline constexpr std::uint64_t kMaxInputFileBytes = std::uint64_t{1} << 30;

class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False with the reason (without the file name) when the file is missing, not a regular
    // file, unreadable, empty or too large.
    bool Open(const std::filesystem::path& path, std::string& reason);

    const std::filesystem::path& Path() const { return path_; }
    int Fd() const { return fd_; }
    std::uint64_t Size() const { return size_; }

    // `length` bytes from `offset`; false with the reason when they cannot all be read (the
    // file may have shrunk since it was opened).
    bool Read(std::uint64_t offset, std::uint64_t length, std::vector<std::uint8_t>& bytes,
              std::string& reason) const;

private:
    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// `length` bytes at `offset` of the descriptor `fd`; false with the reason when they cannot all
// be read.
bool ReadFully(int fd, std::uint64_t offset, std::uint64_t length, std::vector<std::uint8_t>& bytes,
               std::string& reason);

// Opens the file and reads all of it; the reasons are those of InputFile.
bool ReadInputFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
                   std::string& reason);

}  // namespace lumigrab
