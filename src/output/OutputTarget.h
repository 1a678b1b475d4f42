// What an output path names before anything is written to it: the file a write really lands on
// (symbolic links followed), what kind of file is there, and whether it is the same file as
// another path. Shared by every writer that replaces a file the user named, and by the commands
// that must never let an output replace one of their inputs.
//
// Thread rule: reentrant.
#pragma once

#include <filesystem>
#include <string>

namespace lumigrab {

enum class TargetKind {
    Missing,      // nothing of that name: a new file
    Regular,      // a regular file, which a write may replace
    Folder,       // never written to
    Special,      // a device, FIFO or socket: never replaced
    Unreachable,  // cannot be looked at (no permission, a file where a folder should be, ...)
};

// The path a write to `path` lands on: symbolic links (also in a chain, at most 40, as the kernel
// allows) are followed; a dangling link leads to the file it names, which the write creates.
// The path itself when it is no link.
std::filesystem::path FollowLinks(const std::filesystem::path& path);

// The kind of file at `path`, without following a link there (a link is Special: it names
// another file). `reason`, when given, receives a text for refusing anything but Missing and
// Regular ("is a folder", "is a FIFO, not a regular file", ...).
TargetKind ClassifyTarget(const std::filesystem::path& path, std::string* reason = nullptr);

// True when both paths lead to one existing file (same device and inode, links followed).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace lumigrab
