// The one-bit TIFF page reader the document builders need: such pages are embedded as packed
// bits rather than decoded to grey levels.
//
// Thread rule: reentrant.
#pragma once

#include "output/BilevelPage.h"

#include <filesystem>
#include <string>

namespace lumigrab {

// Reads the first page of a one-bit, one-sample TIFF into packed rows, a set bit black whatever
// the file's photometric interpretation. False when the page is not one-bit (then `error` stays
// empty) or cannot be read.
bool ReadBilevelTiff(const std::filesystem::path& path, BilevelPage& page, std::string& error);

}  // namespace lumigrab
