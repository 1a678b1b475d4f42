/*
 * Gets bare Group 4 data by writing the page as a one-strip TIFF into an in-memory file and
 * reading back the bytes of that strip.
 */
#include "output/Group4Data.h"

#include "output/MemoryFile.h"
#include "output/TiffFile.h"

namespace lumigrab {

bool EncodeGroup4(const BilevelPage& page, std::vector<std::uint8_t>& data, std::string& error) {
    // A one-strip TIFF in memory; its strip is the Group 4 data.
    MemoryFile memory;
    if (!memory.Create(error))
        return false;
    std::uint64_t offset = 0, length = 0;
    TiffFile tiff;
    if (!tiff.OpenDescriptor(memory.Fd(), "w", error) ||
        !WriteBilevelStrip(tiff, page, 96, 96, error))
        return false;
    std::uint64_t* offsets = nullptr;
    std::uint64_t* lengths = nullptr;
    // The strip's offset and length are read while the handle is still open; either stays 0 when
    // its field cannot be read.
    if (TIFFGetField(tiff.Handle(), TIFFTAG_STRIPOFFSETS, &offsets) && offsets)
        offset = offsets[0];
    if (TIFFGetField(tiff.Handle(), TIFFTAG_STRIPBYTECOUNTS, &lengths) && lengths)
        length = lengths[0];
    if (!tiff.Close(error))
        return false;
    // A zero length means no strip was found; this is reported as a failure instead of returning
    // empty data.
    if (length == 0) {
        error = "the page could not be encoded";
        return false;
    }
    return memory.Read(offset, length, data, error);
}

}  // namespace lumigrab
