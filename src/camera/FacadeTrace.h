// The camera facades' trace, "tm_lumigrab.log" in the trace-log folder. The file is created
// (emptied) by the first line of the process and stays open; every line reads
// "Time: hh:mm:ss.mmm - <message>" and is flushed at once, so a crash loses nothing.
//
// Threads: thread-safe (lines are serialised).
#pragma once

namespace lumigrab {

inline constexpr const char* kFacadeTraceFileName = "tm_lumigrab.log";

// Writes one line; the message is cut to 1023 bytes.
void FacadeTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Traces "<operation> (<line>), IN" when made and "<operation> (<line>), OUT" when it goes.
class FacadeTraceScope {
public:
    FacadeTraceScope(const char* operation, int line);
    ~FacadeTraceScope();
    FacadeTraceScope(const FacadeTraceScope&) = delete;
    FacadeTraceScope& operator=(const FacadeTraceScope&) = delete;

private:
    const char* operation_;
    int line_;
};

}  // namespace lumigrab
