/*
 * Builds the trainer's character images. A rendered glyph, optionally redrawn as a typeface
 * variant and distorted, is framed and photographed, then enlarged as the pipeline enlarges small
 * print. It is then thresholded, cut to the ink near the glyph and prepared by the pipeline's
 * routine. Features turns the result into LN + GRA features. Every random choice comes from the
 * caller's generator.
 */
#include "Samples.h"

#include "recognition/FeatureExtractor.h"
#include "recognition/ImageNormalizer.h"
#include "recognition/OcrCharacterImage.h"

#include <opencv2/imgproc.hpp>

#include <cstring>

namespace lumigrab::trainer {

namespace {

// The pipeline's threshold offset.
constexpr int kThresholdOffset = 25;

// Adds a black border on every side, leaving room around the ink for the photograph and the padded
// glyph box.
cv::Mat WithMargin(const cv::Mat& coverage, int margin) {
    cv::Mat framed;
    cv::copyMakeBorder(coverage, framed, margin, margin, margin, margin, cv::BORDER_CONSTANT, 0);
    return framed;
}

}  // namespace

// seed_seq mixes the four numbers, so the same identity always gives the same sequence, and
// different purposes give unrelated ones.
std::mt19937 Seeded(int a, int b, int c, int purpose) {
    std::seed_seq seed{a, b, c, purpose};
    return std::mt19937(seed);
}

double PageEnlargement(int pixelSize) {
    constexpr double kSmallPrint = 22, kWantedHeight = 30, kMostEnlargement = 2.5;
    const double height = 0.9 * pixelSize;
    // A pixel size of 25 gives a height of 22.5 and no enlargement. A size of 20 gives 18,
    // enlarged by 30 / 18 ≈ 1.67. A size of 10 gives 9, whose 3.33 is capped at 2.5.
    return height >= kSmallPrint ? 1.0 : std::min(kMostEnlargement, kWantedHeight / height);
}

cv::Mat CharacterSample(const cv::Mat& coverage, const PhotoLook& look, double enlargement,
                        std::mt19937& random) {
    const int margin = 30;
    cv::Mat gray = Photograph(WithMargin(coverage, margin), look, random);
    // The glyph with a little room, as the line finder keeps a line's own region.
    cv::Rect2d glyph(margin - 3, margin - 3, coverage.cols + 6, coverage.rows + 6);
    if (enlargement > 1.0) {
        cv::resize(gray, gray, cv::Size(), enlargement, enlargement, cv::INTER_CUBIC);
        glyph = cv::Rect2d(glyph.x * enlargement, glyph.y * enlargement, glyph.width * enlargement,
                           glyph.height * enlargement);
    }
    cv::Mat ink;
    cv::bitwise_not(ocr::AdaptiveThreshold(gray, ocr::kCharacterThresholdBlock, kThresholdOffset),
                    ink);
    // Only ink near the glyph counts.
    const cv::Rect near = cv::Rect(glyph) & cv::Rect(0, 0, ink.cols, ink.rows);
    cv::Mat region = cv::Mat::zeros(ink.size(), CV_8UC1);
    ink(near).copyTo(region(near));
    std::vector<cv::Point> points;
    cv::findNonZero(region, points);
    if (points.empty())
        return {};
    const cv::Rect box = cv::boundingRect(points);
    cv::Mat inverted;
    cv::bitwise_not(gray, inverted);
    // Both crops use the ink's bounding box: the thresholded mask and the inverted gray
    // photograph.
    return ocr::PrepareCharImage(region(box), inverted(box));
}

cv::Mat Distorted(const cv::Mat& coverage, const cv::Mat& other, Distortion distortion,
                  std::mt19937& random) {
    cv::Mat result;
    switch (distortion) {
        case Distortion::None:
            return coverage;
        case Distortion::QuarterTurn:
            cv::rotate(coverage, result, cv::ROTATE_90_COUNTERCLOCKWISE);
            return result;
        case Distortion::HalfTurn:
            cv::rotate(coverage, result, cv::ROTATE_180);
            return result;
        case Distortion::ThreeQuarterTurn:
            cv::rotate(coverage, result, cv::ROTATE_90_CLOCKWISE);
            return result;
        case Distortion::LeftPart: {
            // Keeps a random 30 to 60 % of the width from the left: 40 columns at 0.45 keep 18.
            const double share = std::uniform_real_distribution<double>(0.3, 0.6)(random);
            const int cols = std::max(1, static_cast<int>(coverage.cols * share));
            return coverage.colRange(0, cols).clone();
        }
        case Distortion::Pair: {
            // The gap is an eighth of the first glyph's height, at least 1 (40 rows give 5). Both
            // glyphs sit on the canvas's bottom edge.
            const int gap = std::max(1, coverage.rows / 8);
            const int rows = std::max(coverage.rows, other.rows);
            result = cv::Mat::zeros(rows, coverage.cols + gap + other.cols, CV_8UC1);
            coverage.copyTo(
                result(cv::Rect(0, rows - coverage.rows, coverage.cols, coverage.rows)));
            other.copyTo(
                result(cv::Rect(coverage.cols + gap, rows - other.rows, other.cols, other.rows)));
            return result;
        }
        case Distortion::Scribble:
            // Replaces the glyph entirely; only its larger side is kept, as the scribble's size.
            return ScribbleCoverage(std::max(coverage.rows, coverage.cols), random);
    }
    return coverage;
}

cv::Mat ScribbleCoverage(int size, std::mt19937& random) {
    cv::Mat canvas = cv::Mat::zeros(size, size, CV_8UC1);
    std::uniform_int_distribution<int> position(0, size - 1);
    // Draws 1 to 4 strokes, each a twelfth of the size thick and at least 1 pixel, so 36 pixels
    // give 3.
    const int strokes = std::uniform_int_distribution<int>(1, 4)(random);
    const int thickness = std::max(1, size / 12);
    for (int i = 0; i < strokes; ++i) {
        const cv::Point a(position(random), position(random));
        const cv::Point b(position(random), position(random));
        // One bit of the generator picks a line or an elliptical arc. The arc's rotation is a
        // random position read as degrees, and its end angle maps a position onto 0 to 359
        // degrees.
        if (random() % 2 == 0)
            cv::line(canvas, a, b, 255, thickness, cv::LINE_AA);
        else
            cv::ellipse(canvas, a, cv::Size(size / 4 + 1, size / 6 + 1), position(random), 0,
                        static_cast<double>(position(random) * 360 / size), 255, thickness,
                        cv::LINE_AA);
    }
    return canvas;
}

cv::Mat PhotographedSample(GlyphRenderer& renderer, char32_t code, int pixelSize,
                           std::mt19937& random, Typeface typeface, const cv::Mat* other,
                           Distortion distortion) {
    const cv::Mat rendered = renderer.Render(code, pixelSize).coverage;
    if (rendered.empty())
        return {};
    // Drawn whatever the typeface setting, so the draws that follow are the same for every
    // setting.
    const bool odd = random() % 2 == 1;
    const bool vary = typeface == Typeface::Varied || (typeface == Typeface::HalfVaried && odd);
    const cv::Mat coverage = vary ? TypefaceVariant(rendered, random) : rendered;
    const cv::Mat shape =
        Distorted(coverage, other != nullptr ? *other : coverage, distortion, random);
    return CharacterSample(shape, PhotoLook::Random(random), PageEnlargement(pixelSize), random);
}

std::vector<float> Features(const cv::Mat& character) {
    ocr::TplMatrix image(ocr::kTplUInt8, character.rows, character.cols);
    // Copied row by row because a cv::Mat row may be padded beyond cols bytes.
    for (int r = 0; r < character.rows; ++r)
        std::memcpy(image.U8() + static_cast<std::size_t>(r) * character.cols,
                    character.ptr<unsigned char>(r), character.cols);
    const ocr::TplMatrix feature =
        ocr::CGradientFeatureExtractorImp().Extract(ocr::CLinearNormalizerImp().Normalize(image));
    return std::vector<float>(feature.F32(), feature.F32() + feature.Count());
}

}  // namespace lumigrab::trainer
