// The name of what a merge or page collection writes: the naming rule's next name at the capture
// that starts the collection, or the first barcode read on that capture when names come from
// barcodes.
//
// Thread-bound: the thread that runs the captures (it may ask the user through the UI port).
#pragma once

#include "app/CaptureCommand.h"
#include "app/UiPort.h"

#include <filesystem>
#include <optional>
#include <string>

namespace lumigrab {

// The base path (no extension) for `capture`'s collection. With `barcodeNames` on, the first
// barcode name replaces the file name; without one the barcode-name text is shown and the rule's
// name kept. A name the program chose never lands on an existing file (UnusedBasePath); a typed
// free name is the user's. Empty when free naming was cancelled or the name refused.
// `extension` (no dot) is what the free-name dialog's existence test looks for; none: the
// image extension of the settings.
std::filesystem::path CollectionOutputBase(const CollectedCapture& capture, bool barcodeNames,
                                           IUiPort& ui,
                                           const std::optional<std::string>& extension);

// Whether that name is the user's own (a typed free name, which may replace a file of that
// name) rather than one the program chose (which never replaces anything).
bool CollectionNameIsTyped(const CollectedCapture& capture, bool barcodeNames);

}  // namespace lumigrab
