// Reading the codes on one document image before it is saved: a threshold against the
// page's own background light, then a scan; when that finds nothing, a second scan of the
// page binarized as in the black-and-white colour mode, and last a scan by a second decoder.
//
// Thread rule: reentrant.
#pragma once

#include "recognition/BarcodeList.h"

#include <opencv2/core.hpp>

namespace lumigrab {

// Background threshold: W is the background window in full-size pixels, D the offset a pixel
// must stay below the local background to count as dark.
struct BackgroundThreshold {
    int window = 131;
    int offset = 30;
};

// The pair the barcode stage of the save uses.
inline constexpr BackgroundThreshold kSaveStageThreshold{131, 15};

// Clears `list`; false for an empty image. With `direct` the image is scanned as it is;
// otherwise it is scanned as a two-level image, white where the gray value is above the
// page's smoothed background lowered by the offset. True when the scan ran, found or not.
bool RecognizeBarcodes(BarcodeList& list, const cv::Mat& image,
                       const BackgroundThreshold& threshold, bool direct);

// Every code on one image, by the attempts described above, appended to `found`. `binary`
// tells that the image already is black and white (then the first scan takes it as it is).
void ReadImageBarcodes(const cv::Mat& image, bool binary, BarcodeList& found);

}  // namespace lumigrab
