#include "camera/TraceFile.h"

#include "util/TraceLogFolder.h"

#include <chrono>
#include <ctime>

namespace lumigrab {

void TraceFile::WriteV(const char* format, va_list arguments) {
    char message[1024];
    std::vsnprintf(message, sizeof message, format, arguments);

    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const int milliseconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    std::tm local{};
    localtime_r(&seconds, &local);

    std::lock_guard lock(mutex_);
    if (!opened_) {
        // One attempt per process: when the folder is not writable the trace stays off.
        opened_ = true;
        file_ = std::fopen((TraceLogFolder() / fileName_).c_str(), "w");
    }
    if (file_ == nullptr)
        return;
    std::fprintf(file_, "Time: %02d:%02d:%02d.%03d - %s\n", local.tm_hour, local.tm_min,
                 local.tm_sec, milliseconds, message);
    std::fflush(file_);
}

}  // namespace lumigrab
