// The CCITT Group 4 data of a one-bit page on its own, as PDF's CCITTFaxDecode filter takes it:
// encoded by libtiff's coder, the same the one-bit TIF writer uses.
//
// Thread rule: reentrant.
#pragma once

#include "output/BilevelPage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumigrab {

// Encodes `page` (its rows padded to whole bytes, so page.bytesPerRow * 8 columns, a set bit
// black). False with the reason when encoding fails.
bool EncodeGroup4(const BilevelPage& page, std::vector<std::uint8_t>& data, std::string& error);

}  // namespace lumigrab
