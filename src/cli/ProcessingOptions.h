// The processing options that `capture` and `process` share: they override the settings of
// Sys.ini for one run of the command, never the file itself.
#pragma once

#include "app/SystemSettings.h"
#include "cli/Arguments.h"

#include <span>
#include <string>

namespace lumigrab::cli {

// --crop, --color, --shadow, --deformation, --format, --dpi, --quality, --noise,
// --watermark-date, --watermark-text.
std::span<const OptionSpec> ProcessingOptionSpecs();

// The help lines describing them.
extern const char* const kProcessingOptionsHelp;

// Writes the options given into the settings record. Without --crop the page is cropped
// automatically: the crop mode is a control of the desktop window, and a command that turns
// photographs into pages needs the crop. False with the reason when a value is not valid.
bool ApplyProcessingOptions(const ParsedArguments& arguments, SystemSettings& settings,
                            std::string& error);

}  // namespace lumigrab::cli
