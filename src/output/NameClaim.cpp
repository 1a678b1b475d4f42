/*
 * Tries each method allowed by the bit mask in a fixed order. It moves to the next one only when
 * the error is one that Unsupported treats as a file-system limitation. EEXIST stops with Taken,
 * and any other error stops with Failed.
 */
#include "output/NameClaim.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace lumigrab {
namespace {

// Errors that mean "this file system cannot do it this way", not "it went wrong".
bool Unsupported(int error) {
    // linkat reports EPERM when a file system has no hard links, and EMLINK when the link count
    // limit is reached.
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP ||
           error == EPERM || error == EMLINK;
}

}  // namespace

ClaimResult ClaimName(int folderFd, const char* temporaryName, const char* finalName,
                      unsigned methods) {
    if (methods & kClaimByNoReplaceRename) {
        if (::renameat2(folderFd, temporaryName, folderFd, finalName, RENAME_NOREPLACE) == 0)
            return ClaimResult::Claimed;
        if (errno == EEXIST)
            return ClaimResult::Taken;
        if (!Unsupported(errno))
            return ClaimResult::Failed;
    }
    if (methods & kClaimByLink) {
        // Once the link exists the final name is in place, so the result is Claimed whatever
        // unlinking the temporary name does.
        if (::linkat(folderFd, temporaryName, folderFd, finalName, 0) == 0) {
            ::unlinkat(folderFd, temporaryName, 0);
            return ClaimResult::Claimed;
        }
        if (errno == EEXIST)
            return ClaimResult::Taken;
        if (!Unsupported(errno))
            return ClaimResult::Failed;
    }
    if (methods & kClaimByExclusiveCreate) {
        // The empty placeholder holds the name for the moment until the rename fills it.
        const int placeholder = ::openat(
            folderFd, finalName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (placeholder < 0)
            return errno == EEXIST ? ClaimResult::Taken : ClaimResult::Failed;
        ::close(placeholder);
        // renameat replaces our empty placeholder atomically, so the name is never missing in
        // between.
        if (::renameat(folderFd, temporaryName, folderFd, finalName) == 0)
            return ClaimResult::Claimed;
        // errno is saved so the caller sees the rename's error rather than the unlink's. The
        // placeholder is removed so that an empty file does not keep holding the name.
        const int error = errno;
        ::unlinkat(folderFd, finalName, 0);
        errno = error;
        return ClaimResult::Failed;
    }
    // Reached only when exclusive create is not in the mask and every allowed method was
    // unsupported, or no method was allowed. For example, methods = kClaimByLink on vfat gives
    // EPERM, then ENOTSUP and Failed.
    errno = ENOTSUP;
    return ClaimResult::Failed;
}

}  // namespace lumigrab
