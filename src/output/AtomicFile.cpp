#include "output/AtomicFile.h"

#include "output/NameClaim.h"
#include "output/OutputTarget.h"
#include "output/TemporaryFileRegistry.h"
#include "output/TemporaryNames.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace lumigrab {
namespace {

constexpr const char* kTakenReason = "a file of that name exists; it is not replaced";

}  // namespace

std::string DescribeFileError(const std::filesystem::path& path, const std::string& reason) {
    return path.string() + ": " + reason;
}

AtomicFile::AtomicFile(std::filesystem::path target, ReplacePolicy policy)
    : target_(std::move(target)), policy_(policy) {}

AtomicFile::~AtomicFile() {
    Discard();
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

std::filesystem::path AtomicFile::TempPath() const {
    return tempName_.empty() ? std::filesystem::path() : target_.parent_path() / tempName_;
}

bool AtomicFile::CheckTarget(std::string* error) {
    std::string reason;
    switch (ClassifyTarget(target_, &reason)) {
        case TargetKind::Missing:
            return true;
        case TargetKind::Regular:
            if (policy_ == ReplacePolicy::ReplaceRegular)
                return true;
            reason = kTakenReason;
            nameTaken_ = true;
            break;
        case TargetKind::Special:
            // A link or a special file is as much "taken" as a regular file for a chosen name.
            nameTaken_ = policy_ == ReplacePolicy::ClaimNew;
            break;
        case TargetKind::Unreachable:
            // Creating or opening the folder says why, naming the folder.
            return true;
        case TargetKind::Folder:
            break;
    }
    if (error)
        *error = DescribeFileError(target_, reason);
    return false;
}

bool AtomicFile::CreateTemporary(std::string* error) {
    // Readable too: libtiff reads back what it wrote to link the pages of a file.
    // O_EXCL with a fresh name instead of mkstemp: the new file gets the usual 0666 & ~umask
    // permissions the final file should have, not mkstemp's 0600. O_EXCL never follows a link.
    int reason = EEXIST;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = NewTemporaryName();
        const int fd =
            ::openat(folderFd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            reason = errno;
            if (reason == EEXIST)
                continue;
            break;
        }
        // A sweep in another process may have caught the file between its creation and the
        // lock; then it is no longer ours (Busy) or no longer there, and a new name is taken.
        struct stat opened {
        }, named{};
        if (LockTemporaryFile(fd) != TemporaryLock::Busy && ::fstat(fd, &opened) == 0 &&
            ::fstatat(folderFd_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
            fd_ = fd;
            tempName_ = name;
            registryEntry_ = RegisterTemporaryFile(folderFd_, tempName_.c_str());
            return true;
        }
        ::close(fd);
    }
    if (error)
        *error = DescribeFileError(target_, std::strerror(reason));
    return false;
}

bool AtomicFile::Open(std::string* error) {
    nameTaken_ = false;
    if (target_.empty() || !target_.has_filename()) {
        if (error)
            *error = DescribeFileError(target_, "no file name");
        return false;
    }
    if (!CheckTarget(error))
        return false;
    const std::filesystem::path folder =
        target_.parent_path().empty() ? std::filesystem::path(".") : target_.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error)
            *error = DescribeFileError(folder, "cannot create folder: " + ec.message());
        return false;
    }
    // Only a handle on the folder: writing into it needs no permission to list it.
    folderFd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0) {
        if (error)
            *error = DescribeFileError(folder, std::strerror(errno));
        return false;
    }
    SweepFolderOnce(folderFd_);
    return CreateTemporary(error);
}

bool AtomicFile::PutInPlace(std::string* error) {
    const std::string finalName = target_.filename().string();
    if (policy_ == ReplacePolicy::ClaimNew) {
        switch (ClaimName(folderFd_, tempName_.c_str(), finalName.c_str())) {
            case ClaimResult::Claimed:
                return true;
            case ClaimResult::Taken:
                nameTaken_ = true;
                if (error)
                    *error = DescribeFileError(target_, kTakenReason);
                return false;
            case ClaimResult::Failed:
                break;
        }
    } else {
        // Checked again: something else may have appeared under the name while writing.
        if (!CheckTarget(error))
            return false;
        if (::renameat(folderFd_, tempName_.c_str(), folderFd_, finalName.c_str()) == 0)
            return true;
    }
    if (error)
        *error = DescribeFileError(target_, std::strerror(errno));
    return false;
}

bool AtomicFile::Commit(std::string* error) {
    if (fd_ < 0) {
        if (error)
            *error = DescribeFileError(target_, "file is not open");
        return false;
    }
    // A full disk often shows only here: delayed allocation reports ENOSPC at fsync. The file
    // stays open (and locked against sweeps) until it is under its final name.
    if (::fsync(fd_) != 0) {
        if (error)
            *error = DescribeFileError(target_, std::strerror(errno));
        Discard();
        return false;
    }
    if (!PutInPlace(error)) {
        Discard();
        return false;
    }
    UnregisterTemporaryFile(registryEntry_);
    registryEntry_ = -1;
    tempName_.clear();
    ::close(fd_);
    fd_ = -1;
    return true;
}

void AtomicFile::Discard() {
    if (!tempName_.empty()) {
        ::unlinkat(folderFd_, tempName_.c_str(), 0);
        tempName_.clear();
    }
    UnregisterTemporaryFile(registryEntry_);
    registryEntry_ = -1;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool WriteAllBytes(int fd, const void* data, std::size_t size, std::string& error) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = std::strerror(errno);
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace lumigrab
