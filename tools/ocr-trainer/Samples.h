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
// `enlargement` is how much the pipeline enlarges the photographed page before it thresholds
// it (1 for none).
cv::Mat CharacterSample(const cv::Mat& coverage, const PhotoLook& look, double enlargement,
                        std::mt19937& random);

// How much the pipeline enlarges a page printed at `pixelSize` (em): a page whose characters
// are under 22 pixels tall is read enlarged to about 30 (at most 2.5 times); a hanzi's ink is
// about 0.9 em tall.
double PageEnlargement(int pixelSize);

// The glyph coverage with a margin, distorted as asked (`other` is the second glyph of a
// pair).
cv::Mat Distorted(const cv::Mat& coverage, const cv::Mat& other, Distortion distortion,
                  std::mt19937& random);

// Random strokes that form no character, about `size` pixels across.
cv::Mat ScribbleCoverage(int size, std::mt19937& random);

// Which samples are drawn as another typeface might draw them (TypefaceVariant).
enum class Typeface { Own, HalfVaried, Varied };

// A photographed sample of `code` drawn by `renderer` at `pixelSize`, distorted as asked
// (`other` is the second glyph of a pair). Empty when the font lacks the character.
cv::Mat PhotographedSample(GlyphRenderer& renderer, char32_t code, int pixelSize,
                           std::mt19937& random, Typeface typeface, const cv::Mat* other = nullptr,
                           Distortion distortion = Distortion::None);

// LN + GRA features (kFeatureCount floats) of a character image.
inline constexpr std::size_t kFeatureCount = 512;
std::vector<float> Features(const cv::Mat& character);

}  // namespace lumigrab::trainer
