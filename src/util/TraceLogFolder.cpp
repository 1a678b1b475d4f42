/*
 * Returns the first non-empty of TMPDIR and TMP, else /tmp; a variable set to an empty string
 * counts as unset.
 */
#include "util/TraceLogFolder.h"

#include <cstdlib>

namespace lumigrab {

std::filesystem::path TraceLogFolder() {
    for (const char* variable : {"TMPDIR", "TMP"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "/tmp";
}

}  // namespace lumigrab
