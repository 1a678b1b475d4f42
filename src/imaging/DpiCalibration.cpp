/*
 * Measures the camera's resolution from an ID-1 card: the picture is first brought to the capture
 * width, the card is found by document detection, cut upright, and the cut's pixel size is turned
 * into dots per inch. MeasureCardResolution runs DetectAndCut with a raised minimum area and the
 * card cut margin, then CardResolution checks that both sides agree within tolerance and returns
 * their geometric mean.
 */
#include "imaging/DpiCalibration.h"

#include "imaging/DocumentDetection.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace lumigrab {

cv::Mat ScaleForCalibration(const cv::Mat& picture, bool still, int streamWidth, int captureWidth) {
    const int reference = still ? std::max(picture.cols, picture.rows) : streamWidth;
    if (picture.empty() || captureWidth < 1 || reference < 1)
        return picture;
    const double factor = static_cast<double>(captureWidth) / reference;
    // Factors within 0.1 % of 1 return the input without resampling.
    if (factor <= 1.001 && factor >= 0.999)
        return picture;
    cv::Mat scaled;
    cv::resize(picture, scaled, cv::Size(), factor, factor, cv::INTER_LINEAR);
    return scaled;
}

std::optional<double> CardResolution(cv::Size cut) {
    if (cut.width < 1 || cut.height < 1)
        return std::nullopt;
    // Single precision, as the measurement has always been taken.
    const float longDpi = static_cast<float>(std::max(cut.width, cut.height)) / kCardLongInches;
    const float shortDpi = static_cast<float>(std::min(cut.width, cut.height)) / kCardShortInches;
    if (std::fabs(longDpi - shortDpi) / std::min(longDpi, shortDpi) > kCardShapeTolerance)
        return std::nullopt;
    // Example: a 337 x 213 cut gives 100 and about 100.19 dpi, 0.19 % apart, so the result is
    // about 100.09.
    return std::sqrt(static_cast<double>(longDpi) * shortDpi);
}

std::optional<double> MeasureCardResolution(const cv::Mat& picture) {
    if (picture.empty())
        return std::nullopt;
    DetectionParameters parameters;
    parameters.minAreaFraction = 0.03;  // a card, not a speck or a thumb
    const cv::Mat card = DetectAndCut(picture, kCardCutMargin, parameters);
    if (card.empty())
        return std::nullopt;
    return CardResolution(card.size());
}

}  // namespace lumigrab
