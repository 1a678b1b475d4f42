// Training and calibration samples: glyphs rendered, photographed and cut out the way the OCR
// pipeline cuts characters, then turned into the classifier's features.
#pragma once

#include "Degradation.h"
#include "GlyphRenderer.h"

#include <opencv2/core.hpp>

#include <random>
#include <vector>

namespace lumigrab::trainer {

// Pixel sizes (em) the training glyphs are drawn at, one chosen at random per sample.
inline constexpr int kPixelSizes[] = {14, 16, 18, 20, 22, 25, 28, 34, 42, 52};

// A generator seeded from the sample's identity (class, font, variant, purpose).
std::mt19937 Seeded(int a, int b, int c, int purpose);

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

// A photographed sample of `code` drawn by `renderer` at `pixelSize`, distorted as asked
// (`other` is the second glyph of a pair); with `varyTypeface` half of the samples are drawn as
// another typeface might draw them. Empty when the font lacks the character.
cv::Mat PhotographedSample(GlyphRenderer& renderer, char32_t code, int pixelSize,
                           std::mt19937& random, bool varyTypeface, const cv::Mat* other = nullptr,
                           Distortion distortion = Distortion::None);

// LN + GRA features (kFeatureCount floats) of a character image.
inline constexpr std::size_t kFeatureCount = 512;
std::vector<float> Features(const cv::Mat& character);

}  // namespace lumigrab::trainer
