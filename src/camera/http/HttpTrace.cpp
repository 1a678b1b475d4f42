/*
 * Forwards printf-style trace lines to one trace file object, created once at static
 * initialisation under kHttpTraceFileName.
 */
#include "camera/http/HttpTrace.h"

#include "camera/TraceFile.h"

namespace lumigrab {
namespace {

TraceFile httpTrace(kHttpTraceFileName);

}  // namespace

void HttpTrace(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    httpTrace.WriteV(format, arguments);
    va_end(arguments);
}

}  // namespace lumigrab
