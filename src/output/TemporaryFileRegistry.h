// The temporary files this process is writing at this moment, kept where a signal handler can
// reach them: SIGINT, SIGTERM and SIGHUP remove every one of them before the process ends as
// the signal asks, so an interrupted write leaves no half-written file behind. Each entry is a
// folder descriptor and a short file name, so the handler needs no allocation and no path text
// of unbounded length.
//
// Thread rule: thread-safe and async-signal-safe to read; Register and Unregister may run on any
// thread.
#pragma once

namespace lumigrab {

// Remembers `name` in the folder open as `folderFd` (which must stay open until Unregister).
// Returns the entry to unregister, or -1 when the registry is full or the name too long; such a
// file is then only removed by the next sweep of its folder.
int RegisterTemporaryFile(int folderFd, const char* name);
void UnregisterTemporaryFile(int entry);

// Installs the removing handler for SIGINT, SIGTERM and SIGHUP (a signal the process ignores
// stays ignored) and ignores SIGXFSZ, so that a file growing past the size limit fails with
// EFBIG and is cleaned up like any failed write instead of ending the process. For programs, at
// start-up.
void InstallTemporaryFileCleanup();

// Removes every registered file now; what the handler does before re-raising its signal.
void RemoveRegisteredTemporaryFiles();

}  // namespace lumigrab
