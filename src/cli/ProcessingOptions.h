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

// What the crop is without --crop.
enum class CropDefault {
    // The document found, deskewed: a command that turns photographs into pages needs it.
    Automatic,
    // The crop mode of Sys.ini, as the capture button of the desktop program uses it:
    // CUTPAGETYPE 0 none, 1 the document found (every document with ISMUTICUTPAGE), 2 the
    // crop box of the document view ([POSITION] Document); any other value none.
    FromSettings,
};

// Writes the options given into the settings record. False with the reason when a value is
// not valid.
bool ApplyProcessingOptions(const ParsedArguments& arguments, SystemSettings& settings,
                            std::string& error, CropDefault crop = CropDefault::Automatic);

}  // namespace lumigrab::cli
