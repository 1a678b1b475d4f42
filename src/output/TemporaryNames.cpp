/*
 * Generates and recognises the fixed-length hidden names of temporary files, and removes leftovers
 * that no writer still holds. A writer locks its own file with LockTemporaryFile's whole-file
 * write lock. RemoveIfStale can take its read lock only when no such write lock is held, and it
 * checks that the name still refers to the file it opened before unlinking.
 * SweepStaleTemporaryFiles runs that check on every name IsTemporaryName accepts. SweepFolderOnce
 * runs the sweep at most once per folder identity (device, inode) in the process.
 */
#include "output/TemporaryNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <random>
#include <set>
#include <utility>

namespace lumigrab {
namespace {

constexpr std::string_view kPrefix = ".lumigrab-";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kRandomLength = 8;
constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

// l_start and l_len stay zero from the value-initialisation, so the lock covers the whole file
// however far it grows. F_OFD_SETLK does not wait: it fails at once when a conflicting lock is
// held.
bool SetWholeFileLock(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Removes `name` when nobody holds its lock and it is still the file that was locked.
bool RemoveIfStale(int folderFd, const char* name) {
    // O_NOFOLLOW keeps a symbolic link with a matching name from being followed. O_NONBLOCK keeps
    // the open from waiting on a special file such as a FIFO.
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened {
    }, named{};
    // The read lock conflicts with a writer's write lock, so it succeeds only on an unheld file.
    // Comparing device and inode after the lock makes sure the name was not replaced by another
    // file since the open.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && SetWholeFileLock(fd, F_RDLCK) &&
        ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
        removed = ::unlinkat(folderFd, name, 0) == 0;
    }
    ::close(fd);
    return removed;
}

}  // namespace

std::string NewTemporaryName() {
    // Each thread seeds and keeps its own engine, so concurrent callers never share generator
    // state.
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string name(kPrefix);
    for (std::size_t i = 0; i < kRandomLength; ++i)
        name += kAlphabet[pick(random)];
    name += kSuffix;
    return name;
}

bool IsTemporaryName(std::string_view name) {
    // Checks the length first: 10 + 8 + 4 = 22 bytes. Any other length is rejected before the
    // prefix and suffix tests.
    if (name.size() != kPrefix.size() + kRandomLength + kSuffix.size() ||
        !name.starts_with(kPrefix) || !name.ends_with(kSuffix)) {
        return false;
    }
    const std::string_view random = name.substr(kPrefix.size(), kRandomLength);
    return random.find_first_not_of(kAlphabet) == std::string_view::npos;
}

TemporaryLock LockTemporaryFile(int fd) {
    if (SetWholeFileLock(fd, F_WRLCK))
        return TemporaryLock::Held;
    // EAGAIN or EACCES means another opening holds a conflicting lock. Any other failure is
    // reported as Unsupported.
    return errno == EAGAIN || errno == EACCES ? TemporaryLock::Busy : TemporaryLock::Unsupported;
}

int SweepStaleTemporaryFiles(int folderFd) {
    // Opens a separate descriptor because fdopendir takes ownership of it. closedir then closes
    // this one and leaves the caller's folderFd open.
    const int listing = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return 0;
    DIR* folder = ::fdopendir(listing);
    if (!folder) {
        ::close(listing);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (IsTemporaryName(entry->d_name) && RemoveIfStale(folderFd, entry->d_name))
            ++removed;
    }
    ::closedir(folder);
    return removed;
}

void SweepFolderOnce(int folderFd) {
    static std::mutex mutex;
    // Keyed by device and inode, so different descriptors or paths of the same folder count as one
    // folder. Entries are never removed.
    static std::set<std::pair<dev_t, ino_t>> swept;
    struct stat info {};
    if (::fstat(folderFd, &info) != 0)
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // The mutex guards only the bookkeeping, and the sweep runs outside it. A second thread
        // asking for the same folder returns at once, even while the first thread is still
        // sweeping.
        if (!swept.insert({info.st_dev, info.st_ino}).second)
            return;
    }
    SweepStaleTemporaryFiles(folderFd);
}

}  // namespace lumigrab
