#include "cli/CommandSettings.h"

#include "app/StandardPaths.h"

namespace lumigrab::cli {

bool LoadCommandSettings(CommandContext& context, SystemSettings& settings) {
    const std::filesystem::path path =
        context.configFile.empty() ? DefaultSettingsFile() : context.configFile;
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
