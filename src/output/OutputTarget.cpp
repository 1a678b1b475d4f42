/*
 * Inspects a path without writing. FollowLinks resolves a chain of symbolic links by hand,
 * ClassifyTarget maps lstat's file type to a TargetKind with a refusal text, and SameFile compares
 * device and inode through stat.
 */
#include "output/OutputTarget.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace lumigrab {

std::filesystem::path FollowLinks(const std::filesystem::path& path) {
    constexpr int kMaxLinks = 40;
    std::filesystem::path current = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        std::error_code error;
        // symlink_status does not follow the link. A missing path counts as no link, which is how
        // the end of a dangling link is returned.
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error)))
            return current;
        const std::filesystem::path next = std::filesystem::read_symlink(current, error);
        // An unreadable link stops the walk at the link itself.
        if (error)
            return current;
        // A relative target is taken from the link's folder: "/out/a" pointing to "b.jpg" becomes
        // "/out/b.jpg".
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    // After 40 hops the path reached is returned, which may still be a link.
    return current;
}

TargetKind ClassifyTarget(const std::filesystem::path& path, std::string* reason) {
    auto refuse = [&](TargetKind kind, const std::string& text) {
        if (reason)
            *reason = text;
        return kind;
    };
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        // A missing path leaves `reason` untouched, because it is not a refusal.
        if (errno == ENOENT)
            return TargetKind::Missing;
        return refuse(TargetKind::Unreachable, std::strerror(errno));
    }
    switch (info.st_mode & S_IFMT) {
        case S_IFREG:
            return TargetKind::Regular;
        case S_IFDIR:
            return refuse(TargetKind::Folder, "is a folder");
        case S_IFIFO:
            return refuse(TargetKind::Special, "is a FIFO, not a regular file; not replaced");
        case S_IFSOCK:
            return refuse(TargetKind::Special, "is a socket, not a regular file; not replaced");
        case S_IFLNK:
            return refuse(TargetKind::Special, "is a symbolic link; not replaced");
        default:
            // The remaining types are block and character devices.
            return refuse(TargetKind::Special, "is a device, not a regular file; not replaced");
    }
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {
    }, second{};
    // stat follows links, and a path that cannot be stat'ed makes the answer false.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace lumigrab
