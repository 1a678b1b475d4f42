/*
 * Turns a page image into the stored colour mode chosen by the setting: ApplyColourMode dispatches
 * to gray, black-and-white or inverted conversion, and each conversion hands back its input
 * untouched when IsPageImage rejects it. Black and white runs Binarize, then optional speck
 * removal, then border clean-up.
 */
#include "imaging/ColourModes.h"

#include "imaging/Binarize.h"
#include "imaging/BinaryCleanup.h"
#include "imaging/PageImage.h"

#include <opencv2/imgproc.hpp>

namespace lumigrab {
cv::Mat ConvertToGray(const cv::Mat& image) {
    if (!IsPageImage(image))
        return image;
    // Cloned so the gray result never shares pixel data with the caller's image.
    if (image.channels() == 1)
        return image.clone();
    cv::Mat gray;
    cv::cvtColor(image, gray, cv::COLOR_RGB2GRAY);
    return gray;
}

cv::Mat InvertColours(const cv::Mat& image) {
    if (!IsPageImage(image))
        return image;
    cv::Mat inverted;
    cv::subtract(cv::Scalar::all(255), image, inverted);
    return inverted;
}

cv::Mat ConvertToBlackAndWhite(const cv::Mat& image, int noiseSize, double ratio) {
    if (!IsPageImage(image))
        return image;
    cv::Mat bw = Binarize(image, kBinarizeStructureSize, kBinarizeBackgroundWindow, ratio);
    if (noiseSize > 0)
        RemoveSpecks(bw, noiseSize);
    // Uses the default band of 5% and a 21-pixel ellipse.
    ClearBorderBlack(bw);
    return bw;
}

cv::Mat ApplyColourMode(const cv::Mat& image, int colour, int noiseSize, double ratio) {
    // Colour and values outside 0 to 3 return the input itself, not a copy.
    switch (static_cast<ColourMode>(colour)) {
        case ColourMode::Gray:
            return ConvertToGray(image);
        case ColourMode::BlackAndWhite:
            return ConvertToBlackAndWhite(image, noiseSize, ratio);
        case ColourMode::Inverted:
            return InvertColours(image);
        case ColourMode::Colour:
            break;
    }
    return image;
}

}  // namespace lumigrab
