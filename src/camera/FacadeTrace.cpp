/*
 * Forwards printf-style lines to one process-wide TraceFile; FacadeTraceScope writes an IN line
 * when made and an OUT line when destroyed.
 */
#include "camera/FacadeTrace.h"

#include "camera/TraceFile.h"

namespace lumigrab {
namespace {

TraceFile facadeTrace(kFacadeTraceFileName);

}  // namespace

void FacadeTrace(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    facadeTrace.WriteV(format, arguments);
    va_end(arguments);
}

FacadeTraceScope::FacadeTraceScope(const char* operation, int line)
    : operation_(operation), line_(line) {
    FacadeTrace("%s (%d), IN", operation_, line_);
}

FacadeTraceScope::~FacadeTraceScope() {
    FacadeTrace("%s (%d), OUT", operation_, line_);
}

}  // namespace lumigrab
