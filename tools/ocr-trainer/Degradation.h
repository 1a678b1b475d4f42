// A glyph printed on paper and photographed: ink and paper shades, a slight turn, blur,
// uneven light, sensor noise and JPEG compression, drawn from a seeded generator so the same
// seed gives the same picture.
#pragma once

#include <opencv2/core.hpp>

#include <random>

namespace lumigrab::trainer {

struct PhotoLook {
    double paper = 225, ink = 40;  // gray levels
    double turnDegrees = 0;
    double blurSigma = 0.6;
    double lightSlope = 0;  // gray levels across the picture
    double lightAngle = 0;  // radians
    double noiseSigma = 3;
    int jpegQuality = 85;

    static PhotoLook Random(std::mt19937& random);
};

// The glyph as another typeface might draw it: heavier or lighter strokes, narrower or wider,
// slanted a little. Fonts differ in these ways more than in anything else, so the template
// learns more of the variety of print than the few training fonts show.
cv::Mat TypefaceVariant(const cv::Mat& coverage, std::mt19937& random);

// Coverage (ink 255) on paper, as the camera would see it: an 8-bit gray picture.
cv::Mat Photograph(const cv::Mat& coverage, const PhotoLook& look, std::mt19937& random);

}  // namespace lumigrab::trainer
