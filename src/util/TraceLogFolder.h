// The folder of trace and diagnostic logs: $TMPDIR, else $TMP, else /tmp.
#pragma once

#include <filesystem>

#include "Export.h"

namespace lumigrab {

// Read on every call, so a changed environment takes effect. Reentrant.
LUMIGRAB_UTIL_EXPORT std::filesystem::path TraceLogFolder();

}  // namespace lumigrab
