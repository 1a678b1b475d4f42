// The name of the next file: one of three naming rules (fixed prefix with a running index,
// date and time, or a name typed by the user) inside the effective folder. The result is a
// full path without extension; the image writer appends the extension and, for several
// images of one capture, a number suffix.
#pragma once

#include "app/StorageLayout.h"
#include "app/UiPort.h"

#include <filesystem>
#include <optional>
#include <string>

namespace lumigrab {

enum NamingRule { kNamingFixedPrefix = 0, kNamingDateTime = 1, kNamingFree = 2 };

// What the naming rules read from the settings record.
struct NamingInputs {
    std::filesystem::path effectiveFolder;
    int rule = kNamingDateTime;
    std::string prefix = "IMG";
    int index = 0;
    int imageFormat = 0;  // IMG_FORMAT
    int color = 0;        // COLOR
    int language = 0;
};

// The extension the image writer gives a file of IMG_FORMAT and COLOR, spelled exactly as
// written (no dot; "jpg", "tif" for black-and-white pages, "PNG", ...): the name the free-name
// dialog's existence test must look for on a file system that tells "scan.JPG" from "scan.jpg".
std::string ImageExtension(int imageFormat, int color);

// Prefix followed by the index written with at least five digits ("IMG00042", "IMG100000").
std::string NumberedName(const std::string& prefix, int index);

// effective folder / "Tmp" + date + time: the base name of the single images while a merge or
// a multi-page file is being collected. It changes every second.
std::filesystem::path TempBasePath(const std::filesystem::path& effectiveFolder,
                                   const NameClock& clock);

// `base` itself when no file in its folder is named after it (base name followed by "." or
// "_"), else the first of base + "-1", "-2", ... that is free. The automatic naming rules
// repeat a name within one second (date and time) or after the index was set back; this keeps
// such a capture from silently replacing an earlier one.
std::filesystem::path UnusedBasePath(const std::filesystem::path& base);
// How often a writer that found its chosen name taken at the moment of writing (another program
// writing into the same folder) moves on to the next unused name before giving up.
inline constexpr int kUnusedNameAttempts = 100;

// The base path of the next file by the naming rule, creating the effective folder when it
// is missing. Empty when the user cancelled free naming, or when the prefix (from Sys.ini) or
// the typed name would lead out of the effective folder; the latter is shown as the
// illegal-prefix or illegal-characters text. The free-name dialog tests for `extension`, or
// for ImageExtension when none is given.
std::filesystem::path MakeFilePath(const NamingInputs& inputs, IUiPort& ui,
                                   const std::optional<std::string>& extension,
                                   const NameClock& clock);

}  // namespace lumigrab
