// The remote camera source's trace, "tm_http_video.log" in the trace-log folder, in the line
// format of the facade trace.
//
// Threads: thread-safe.
#pragma once

namespace lumigrab {

inline constexpr const char* kHttpTraceFileName = "tm_http_video.log";

void HttpTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace lumigrab
