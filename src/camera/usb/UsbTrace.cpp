/*
 * Writes the USB camera's trace lines to one file shared by the process. StartUsbTrace must run
 * first: until it does, WriteLine drops every line, and it fixes the path that later lines go to.
 * UsbTrace and UsbTraceCode build a line in a stack buffer and hand it to WriteLine, which stamps
 * it with the time and appends it under the shared mutex.
 */
#include "camera/usb/UsbTrace.h"

#include "camera/TraceFile.h"
#include "util/TraceLogFolder.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace lumigrab {
namespace {

// Guards traceStarted, tracePath and each append, so lines from different threads never
// interleave.
std::mutex traceMutex;
bool traceStarted = false;
std::filesystem::path tracePath;

void WriteLine(const char* line) {
    // The time is taken before waiting for the lock, so a line carries the moment of its call.
    const TraceTime time = TraceTimeNow();

    std::lock_guard lock(traceMutex);
    if (!traceStarted)
        return;
    std::FILE* file = OpenTrace(tracePath, TraceOpening::Append);
    if (file == nullptr)
        return;
    const std::tm& local = time.local;
    std::fprintf(file, "%02d/%02d/%04d %02d:%02d:%02d.%03d : %s\n", local.tm_mon + 1, local.tm_mday,
                 local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, time.milliseconds,
                 line);
    std::fclose(file);
}

}  // namespace

void StartUsbTrace() {
    std::lock_guard lock(traceMutex);
    if (traceStarted)
        return;
    // The flag is set whether or not the old file can be removed, so removal is never retried.
    traceStarted = true;
    tracePath = TraceLogFolder() / kUsbTraceFileName;
    std::error_code ignored;
    // Only a regular file of ours is replaced; a link or a device under the name is left be.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(tracePath, ignored)))
        std::filesystem::remove(tracePath, ignored);
}

void UsbTrace(const char* unit, const char* operation, int line, const char* format, ...) {
    char message[3000];
    const int prefix = std::snprintf(message, sizeof message, "%s:%s:%d:", unit, operation, line);
    // When the prefix alone fills the buffer, the line is dropped rather than written without its
    // text.
    if (prefix < 0 || static_cast<std::size_t>(prefix) >= sizeof message)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message + prefix, sizeof message - prefix, format, arguments);
    va_end(arguments);
    WriteLine(message);
}

void UsbTraceCode(const char* unit, const char* operation, int line, const char* text, long code) {
    char message[3000];
    std::snprintf(message, sizeof message, "%s:%s:%d:%s: Code = %lX", unit, operation, line, text,
                  static_cast<unsigned long>(code));
    WriteLine(message);
}

}  // namespace lumigrab
