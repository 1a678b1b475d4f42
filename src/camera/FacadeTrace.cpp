#include "camera/FacadeTrace.h"

#include "util/TraceLogFolder.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace lumigrab {
namespace {

std::mutex traceMutex;
std::FILE* traceFile = nullptr;
bool traceOpened = false;

}  // namespace

void FacadeTrace(const char* format, ...) {
    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);

    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const int milliseconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    std::tm local{};
    localtime_r(&seconds, &local);

    std::lock_guard lock(traceMutex);
    if (!traceOpened) {
        // One attempt per process: when the folder is not writable the trace stays off.
        traceOpened = true;
        traceFile = std::fopen((TraceLogFolder() / kFacadeTraceFileName).c_str(), "w");
    }
    if (traceFile == nullptr)
        return;
    std::fprintf(traceFile, "Time: %02d:%02d:%02d.%03d - %s\n", local.tm_hour, local.tm_min,
                 local.tm_sec, milliseconds, message);
    std::fflush(traceFile);
}

FacadeTraceScope::FacadeTraceScope(const char* operation, int line)
    : operation_(operation), line_(line) {
    FacadeTrace("%s (%d), IN", operation_, line_);
}

FacadeTraceScope::~FacadeTraceScope() {
    FacadeTrace("%s (%d), OUT", operation_, line_);
}

}  // namespace lumigrab
