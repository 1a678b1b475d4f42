// Training and calibration samples: glyphs rendered, photographed and cut out the way the OCR
// pipeline cuts characters, then turned into the classifier's features.
#pragma once

#include "Degradation.h"
#include "GlyphRenderer.h"

#include <opencv2/core.hpp>

#include <random>
#include <vector>

namespace lumigrab::trainer {

// How a calibration sample departs from a genuine character.
enum class Distortion { None, QuarterTurn, HalfTurn, ThreeQuarterTurn, LeftPart, Pair, Scribble };

// The pipeline's character image of coverage photographed with `look`: thresholded as the
// page is, cut to the ink and masked; empty when no ink survives the threshold.
cv::Mat CharacterSample(const cv::Mat& coverage, const PhotoLook& look, std::mt19937& random);

// The glyph coverage with a margin, distorted as asked (`other` is the second glyph of a
// pair).
cv::Mat Distorted(const cv::Mat& coverage, const cv::Mat& other, Distortion distortion,
                  std::mt19937& random);

// Random strokes that form no character, about `size` pixels across.
cv::Mat ScribbleCoverage(int size, std::mt19937& random);

// LN + GRA features (512 floats) of a character image.
std::vector<float> Features(const cv::Mat& character);

}  // namespace lumigrab::trainer
