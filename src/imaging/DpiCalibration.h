// DPI calibration: the document camera looks at the base plate from a fixed height, so a pixel
// stands for a fixed length on the paper. A card of the ID-1 size (85.6 mm x 54 mm, bank and
// identity cards) on the plate measures that scale: its two sides must give the same resolution
// within 3 %, and their geometric mean is the reference resolution.
//
// Thread rule: reentrant; the functions keep no state.
#pragma once

#include <opencv2/core.hpp>

#include <optional>

namespace lumigrab {

inline constexpr float kCardLongInches = 3.37f;
inline constexpr float kCardShortInches = 2.125984f;
// Largest relative difference between the resolutions of the two sides.
inline constexpr float kCardShapeTolerance = 0.03f;
// The upright cut of the card loses this many pixels on every side.
inline constexpr int kCardCutMargin = 10;

// The picture at the configured capture width, as the processing chain scales the document
// picture but without the resolution factors: a still by its longer side, a preview frame by the
// stream width. Unchanged when the factor is within 0.1 % of 1, and when the capture width or the
// stream width is not set (below 1).
cv::Mat ScaleForCalibration(const cv::Mat& picture, bool still, int streamWidth, int captureWidth);

// The resolution (dots per inch) a card cut of `cut` pixels stands for, or nothing when its
// sides do not have the card's proportions.
std::optional<double> CardResolution(cv::Size cut);

// Finds the card on the (scaled) picture, cuts it upright and measures it; nothing when no card
// is found or the object found is not card-shaped.
std::optional<double> MeasureCardResolution(const cv::Mat& picture);

}  // namespace lumigrab
