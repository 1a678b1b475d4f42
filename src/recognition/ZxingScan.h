// The adapter to the ZXing-cpp decoder, the barcode stage's last attempt on pictures where
// ZBar found nothing. Its codes are reported in ZBar's vocabulary, so every later use sees
// one kind of list: type texts as ZBar names them, and a UPC-A code as ZBar reads it by
// default, an EAN-13 code with a leading 0.
//
// Thread rule: reentrant.
#pragma once

#include "recognition/BarcodeList.h"

#include <opencv2/core.hpp>

namespace lumigrab {

// Scans an 8-bit image with any channel count (gray as in ScanBarcodes) for linear codes
// (EAN, UPC, CODE-128, CODE-39, CODE-93, I2/5, Codabar, DataBar) at its own size and, when nothing
// is found there, at a second scale: twice the size for small pictures (thin bars of low-resolution
// photos), halves for large ones. Appends a type and a data text for every code found at the first
// scale that finds any.
void ScanBarcodesWithZxing(const cv::Mat& image, BarcodeList& list);

}  // namespace lumigrab
