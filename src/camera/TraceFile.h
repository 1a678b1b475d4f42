// A trace log of the camera module in the trace-log folder: the file is created (emptied) by
// the first line of the process and stays open; every line reads
// "Time: hh:mm:ss.mmm - <message>" and is flushed at once, so a crash loses nothing.
//
// Threads: thread-safe (lines are serialised).
#pragma once

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace lumigrab {

enum class TraceOpening { Empty, Append };

// The moment a trace line is written: local calendar time and its milliseconds.
struct TraceTime {
    std::tm local{};
    int milliseconds = 0;
};
TraceTime TraceTimeNow();

// Opens a trace file for writing, emptied or to append to. The trace folder is usually shared
// (/tmp): a link or a special file put under the trace's name is never followed, truncated or
// waited on (nullptr then).
std::FILE* OpenTrace(const std::filesystem::path& path, TraceOpening opening);

class TraceFile {
public:
    // fileName is kept by pointer: a literal.
    explicit TraceFile(const char* fileName) : fileName_(fileName) {}
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // Writes one line; the message is cut to 1023 bytes.
    void WriteV(const char* format, va_list arguments);

private:
    const char* fileName_;
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    bool opened_ = false;
};

}  // namespace lumigrab
