// The bytes of a file given as an input. Only regular files are opened: a folder, a named pipe
// (which would block the reader for ever) or a device is refused with what it is.
//
// Thread rule: reentrant.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lumigrab {

// Larger files are refused unread: no picture within the pixel limit needs that much.
inline constexpr std::uint64_t kMaxInputFileBytes = std::uint64_t{1} << 30;

// Reads the whole file. False with the reason (without the file name) when it is missing, not
// a regular file, unreadable, empty or too large.
bool ReadInputFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
                   std::string& reason);

}  // namespace lumigrab
