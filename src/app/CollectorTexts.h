// Texts of the merge and page collections that the cores show through the UI port, by
// language index (0 simplified Chinese, 1 traditional Chinese, 2 English; any other index
// shows the simplified text).
#pragma once

namespace lumigrab {

// Barcode names were asked for as the collection's name but none was read.
const char* BarcodeNameUnusableText(int language);
// Capture as PDF while the merge is on.
const char* NoPdfForMergeText(int language);
// A merge was asked for with fewer than two pictures.
const char* MergeNeedsTwoPicturesText(int language);

}  // namespace lumigrab
