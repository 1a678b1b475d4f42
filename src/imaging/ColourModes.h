// The colour modes a captured page is stored in: colour, gray, black and white, inverted.
//
// Gray conversion deliberately applies the RGB weights to the stored blue-green-red data (the
// first stored channel weighted 0.299, the third 0.114), as every gray page of this system
// has always been produced; stored files and the barcode and OCR stages rely on those values.
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

namespace lumigrab {

// The `COLOR` setting.
enum class ColourMode { Colour = 0, Gray = 1, BlackAndWhite = 2, Inverted = 3 };

// One channel; three-channel input with the weights described above, one-channel input copied.
// Empty or unsupported input (not 8-bit with one or three channels) is returned unchanged.
cv::Mat ConvertToGray(const cv::Mat& image);

// Every channel value v becomes 255 - v; the channel count is kept. Empty or unsupported input
// is returned unchanged.
cv::Mat InvertColours(const cv::Mat& image);

// Black and white: Binarize with `ratio`, speck removal when `noiseSize` > 0, border clean-up.
// Empty or unsupported input is returned unchanged.
cv::Mat ConvertToBlackAndWhite(const cv::Mat& image, int noiseSize, double ratio);

// The colour stage of the processing chain: `colour` is the `COLOR` setting (0 to 3; any
// other value leaves the image as it is), `noiseSize` the `NoiseSize` setting and `ratio` the
// binarization ratio of the pipeline (kBinarizeRatioDocument or kBinarizeRatioCompanion).
cv::Mat ApplyColourMode(const cv::Mat& image, int colour, int noiseSize, double ratio);

}  // namespace lumigrab
