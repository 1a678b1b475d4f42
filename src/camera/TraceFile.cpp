/*
 * Opens trace files defensively and writes timestamped lines. The log is opened lazily on the
 * first line, and writers are serialised with a mutex.
 */
#include "camera/TraceFile.h"

#include "util/TraceLogFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

namespace lumigrab {

TraceTime TraceTimeNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    TraceTime time;
    // The milliseconds come from the same instant as the seconds, so a stamp never mixes two clock
    // readings.
    time.milliseconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    localtime_r(&seconds, &time.local);
    return time;
}

std::FILE* OpenTrace(const std::filesystem::path& path, TraceOpening opening) {
    const int append = opening == TraceOpening::Append ? O_APPEND : 0;
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | append, 0600);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        (opening == TraceOpening::Empty && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, opening == TraceOpening::Append ? "a" : "w");
    if (file == nullptr)
        ::close(fd);
    return file;
}

void TraceFile::WriteV(const char* format, va_list arguments) {
    char message[1024];
    // The message is formatted before the lock is taken, so slow formatting does not hold up other
    // writers.
    std::vsnprintf(message, sizeof message, format, arguments);

    const TraceTime time = TraceTimeNow();

    std::lock_guard lock(mutex_);
    if (!opened_) {
        // One attempt per process: when the folder is not writable the trace stays off.
        opened_ = true;
        file_ = OpenTrace(TraceLogFolder() / fileName_, TraceOpening::Empty);
    }
    if (file_ == nullptr)
        return;
    std::fprintf(file_, "Time: %02d:%02d:%02d.%03d - %s\n", time.local.tm_hour, time.local.tm_min,
                 time.local.tm_sec, time.milliseconds, message);
    std::fflush(file_);
}

}  // namespace lumigrab
