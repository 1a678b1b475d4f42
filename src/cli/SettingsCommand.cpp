// lumigrab-cli settings: loads Sys.ini (creating and canonicalising it) and prints every key.
#include "cli/CommandSettings.h"

namespace lumigrab::cli {
namespace {

// Any argument is a usage error. Otherwise it loads the settings, prints every entry in the file's
// order and then the caption, and exits.
int RunSettings(CommandContext& context, std::span<const std::string> args) {
    if (!args.empty())
        return UsageError(context, "takes no arguments");
    SystemSettings settings;
    // A failed load does not stop the listing: whatever `settings` holds is still printed, and
    // only the exit status reports the failure.
    const bool ok = LoadCommandSettings(context, settings);
    for (const SettingsEntry& entry : settings.Entries()) {
        context.out << entry.section << '.' << entry.key << " = " << entry.text << '\n';
    }
    // Read from the file, never written by this program.
    context.out << "PapyrexQt.Caption = " << settings.Caption << '\n';
    return ok ? kExitSuccess : kExitSomeFailed;
}

}  // namespace

// A namespace-scope const object has internal linkage by default; this extern declaration gives
// the definition below external linkage, so the command can be referred to from outside this file.
extern const Command kSettingsCommand;
const Command kSettingsCommand{
    "settings",
    "load Sys.ini (creating and canonicalising it) and print every key = value",
    "[--config FILE] settings\n"
    "\n"
    "Loads the settings file, creating it when missing and rewriting it with every key in\n"
    "canonical form, then prints one line per key in the order of the file:\n"
    "  SECTION.KEY = VALUE\n"
    "The file is --config FILE, else $XDG_CONFIG_HOME/lumigrab/Sys.ini\n"
    "(~/.config/lumigrab/Sys.ini). Exit status 1 when it cannot be created or written; the\n"
    "values printed are then the ones in effect.\n",
    RunSettings,
};

}  // namespace lumigrab::cli
