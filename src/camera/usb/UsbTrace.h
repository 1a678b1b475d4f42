// The USB camera's trace, "tm_use_video.log" in the trace-log folder. The first USB camera of
// the process deletes the file an earlier run left and switches the trace on; each line is
// appended with the file opened and closed around it, so the file stays readable while the
// program runs: "MM/DD/YYYY hh:mm:ss.mmm : unit:operation:line:text".
//
// Threads: thread-safe (lines are serialised).
#pragma once

namespace lumigrab {

inline constexpr const char* kUsbTraceFileName = "tm_use_video.log";

// Called by every USB camera when it is made; only the first call of the process acts.
void StartUsbTrace();

// One line "<unit>:<operation>:<line>:<text>"; the text is printf-formatted and the line cut
// to 2999 bytes.
void UsbTrace(const char* unit, const char* operation, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The same with ": Code = <hex>" for failures that carry a result code.
void UsbTraceCode(const char* unit, const char* operation, int line, const char* text, long code);

}  // namespace lumigrab

#define LUMIGRAB_USB_TRACE(...) ::lumigrab::UsbTrace("UsbCamra", __func__, __LINE__, __VA_ARGS__)
#define LUMIGRAB_USB_TRACE_CODE(text, code) \
    ::lumigrab::UsbTraceCode("UsbCamra", __func__, __LINE__, text, code)
