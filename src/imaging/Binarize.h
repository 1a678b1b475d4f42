// Two-level conversion of document pages under uneven light.
//
// Two rules are combined: where the local range of a neighbourhood is high (text strokes,
// lines) a pixel is compared with a threshold between the local minimum and maximum; in flat
// areas it is compared with a smooth background estimate, so shadows and light gradients stay
// white.
//
// Thread rule: reentrant (no shared state); each call may use OpenCV's worker threads.
#pragma once

#include <opencv2/core.hpp>

namespace lumigrab {

// Binarization parameters of the document pipeline and of the other callers.
inline constexpr int kBinarizeStructureSize = 21;
inline constexpr int kBinarizeBackgroundWindow = 301;
inline constexpr double kBinarizeRatioDocument = 0.5;
inline constexpr double kBinarizeRatioCompanion = 0.4;  // portrait, additional device, barcodes

// Returns a one-channel image of 0 and 255. `structureSize` is the side of the square over
// which the local range is measured, `backgroundWindow` the window of the background median
// (in full-size pixels), `ratio` where between local maximum and minimum the threshold of
// high-contrast areas lies. Empty input, or an image that is not 8-bit with one or three
// channels, gives an empty result.
cv::Mat Binarize(cv::Mat image, int structureSize = kBinarizeStructureSize,
                 int backgroundWindow = kBinarizeBackgroundWindow,
                 double ratio = kBinarizeRatioDocument);

}  // namespace lumigrab
