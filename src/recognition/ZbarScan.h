// The adapter to the ZBar decoder: one synchronous scan of one image with the library's
// default symbology settings.
//
// Thread rule: reentrant (every call creates and destroys its own scanner).
#pragma once

#include "recognition/BarcodeList.h"

#include <opencv2/core.hpp>

namespace lumigrab {

// Scans an 8-bit image with any channel count (more than one channel is made gray with the
// RGB weights on the stored order, as every gray page of this system) and appends a type and
// a data text for every complete code, in the order ZBar returns them. Images of another
// depth scan as empty. False only when the ZBar scanner cannot be created.
bool ScanBarcodes(const cv::Mat& image, BarcodeList& list);

}  // namespace lumigrab
