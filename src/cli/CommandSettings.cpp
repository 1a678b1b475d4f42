/*
 * Picks the settings file (from --config or the default location) and loads it into a
 * SystemSettings record. It reports on standard error when the file is not regular, cannot be
 * created, or cannot be written.
 */
#include "cli/CommandSettings.h"

#include "app/StandardPaths.h"

namespace lumigrab::cli {

bool LoadCommandSettings(CommandContext& context, SystemSettings& settings) {
    const std::filesystem::path path =
        context.configFile.empty() ? DefaultSettingsFile() : context.configFile;
    if (!CanHoldSettings(path)) {
        settings.Load();  // the defaults: no file is read or written
        ReportFailure(context, path.string(),
                      "not a regular file; running on the default settings without writing it");
        return false;
    }
    // Load runs even when OpenFile failed, so the record is filled either way. The function
    // returns true only when both calls succeeded.
    const bool opened = settings.OpenFile(path);
    const bool saved = settings.Load();
    if (!opened) {
        ReportFailure(context, path.string(), "cannot create the settings file; using defaults");
    } else if (!saved) {
        ReportFailure(context, path.string(), "cannot write the settings file");
    }
    return opened && saved;
}

}  // namespace lumigrab::cli
