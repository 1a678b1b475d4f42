// The settings every command works with: Sys.ini from --config or the default location.
#pragma once

#include "app/SystemSettings.h"
#include "cli/Command.h"

namespace lumigrab::cli {

// Opens the settings file of the command line (creating it and its folder when missing; a
// symbolic link is followed), loads it and writes it back in canonical form. When the file
// cannot be created or written, says so on standard error and returns false; the record then
// holds what could be read, and defaults for the rest. A device, FIFO, socket or folder is
// neither read nor written: the record holds the defaults.
bool LoadCommandSettings(CommandContext& context, SystemSettings& settings);

}  // namespace lumigrab::cli
