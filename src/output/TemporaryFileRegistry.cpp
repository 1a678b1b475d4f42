/*
 * Keeps a fixed table of scratch-file names that a signal handler can delete without allocating or
 * locking. Registration claims a free slot atomically, fills it, then marks it live. On SIGINT,
 * SIGTERM or SIGHUP the handler unlinks every live entry, then re-raises the signal with its
 * default action.
 */
#include "output/TemporaryFileRegistry.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

namespace lumigrab {
namespace {

// Enough for every file a capture, a document build and their scratch copies hold at once.
constexpr int kEntries = 64;
constexpr std::size_t kNameBytes = 64;

enum State : int { kFree = 0, kFilling = 1, kLive = 2 };

struct Entry {
    std::atomic<int> state{kFree};
    int folderFd = -1;
    char name[kNameBytes] = {};
};

std::array<Entry, kEntries> entries;

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads entry states");

void RemoveAndReraise(int signal) {
    RemoveRegisteredTemporaryFiles();
    // The default action of the signal ends the process as if no handler had been there.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

int RegisterTemporaryFile(int folderFd, const char* name) {
    // A name that does not fit with its terminator is not registered, and -1 is returned, as when
    // all 64 slots are taken.
    if (std::strlen(name) >= kNameBytes)
        return -1;
    for (int i = 0; i < kEntries; ++i) {
        int expected = kFree;
        // The kFilling state keeps the handler from reading a slot whose name is only half copied.
        if (entries[i].state.compare_exchange_strong(expected, kFilling)) {
            entries[i].folderFd = folderFd;
            std::strcpy(entries[i].name, name);
            // This release store pairs with the handler's acquire load, so a live slot is seen
            // with its descriptor and full name.
            entries[i].state.store(kLive, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void UnregisterTemporaryFile(int entry) {
    if (entry >= 0 && entry < kEntries)
        entries[entry].state.store(kFree, std::memory_order_release);
}

void RemoveRegisteredTemporaryFiles() {
    for (Entry& entry : entries) {
        if (entry.state.load(std::memory_order_acquire) == kLive)
            ::unlinkat(entry.folderFd, entry.name, 0);
    }
}

void InstallTemporaryFileCleanup() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        // A signal that is already ignored, as under nohup, stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = RemoveAndReraise;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
    // With SIGXFSZ ignored, passing the file size limit makes the write fail with EFBIG instead of
    // ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace lumigrab
