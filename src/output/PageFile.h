// What a page file holds, judged by its content rather than its name, and the readers the
// document builders need: JPEG data is embedded as it is, one-bit TIFF pages as packed bits,
// everything else decoded.
//
// Thread rule: reentrant.
#pragma once

#include "output/BilevelPage.h"

#include <filesystem>
#include <string>

namespace lumigrab {

enum class PageFileKind {
    Jpeg,        // starts with a JPEG start-of-image marker
    Tiff,        // starts with a TIFF header (any bit depth)
    Other,       // some other content, left to the image decoders
    Unreadable,  // missing, a folder, empty or not readable
};

// Looks at the first bytes. For Unreadable, `error` says why.
PageFileKind SniffPageFile(const std::filesystem::path& path, std::string& error);

// Reads the first page of a one-bit, one-sample TIFF into packed rows, a set bit black whatever
// the file's photometric interpretation. False when the page is not one-bit (then `error` stays
// empty) or cannot be read.
bool ReadBilevelTiff(const std::filesystem::path& path, BilevelPage& page, std::string& error);

}  // namespace lumigrab
