// The temporary files that atomic writes create beside their targets: one short fixed-length
// hidden name whatever the target's name (so a legal long target name never makes the temporary
// name too long), a lock the writer holds on its file while it lives, and the sweep that removes
// the ones an interrupted or killed writer left behind. The sweep removes only files whose lock
// it can take, so a file another process or another station on a shared folder is still writing
// is never touched.
//
// Thread rule: reentrant; the once-per-folder bookkeeping of SweepFolderOnce is thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace lumigrab {

// ".lumigrab-" followed by 8 random letters and digits, then ".tmp": 22 bytes.
std::string NewTemporaryName();
bool IsTemporaryName(std::string_view name);

enum class TemporaryLock {
    Held,         // the writer holds the lock
    Busy,         // someone else holds it: the name is not the writer's to use
    Unsupported,  // the file system has no locks; the file is unprotected from sweeps
};

// Takes the writer's lock on a temporary file open for writing (an open-file-description lock,
// released when the last descriptor of this opening closes).
TemporaryLock LockTemporaryFile(int fd);

// Removes the temporary files in the folder open as `folderFd` that no writer holds. Returns how
// many were removed.
int SweepStaleTemporaryFiles(int folderFd);

// SweepStaleTemporaryFiles the first time this process writes into a folder.
void SweepFolderOnce(int folderFd);

}  // namespace lumigrab
