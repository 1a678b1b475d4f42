/*
 * Turns a glyph coverage bitmap into a synthetic camera photograph. PhotoLook::Random draws one
 * look's parameters from the caller's generator, and TypefaceVariant reshapes the strokes and
 * geometry beforehand. Photograph then renders the coverage as ink on unevenly lit paper, blurs
 * it, adds noise and passes it through JPEG. All randomness comes from the passed std::mt19937,
 * including the seed handed to OpenCV's generator, so results follow the order of draws.
 */
#include "Degradation.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace lumigrab::trainer {

PhotoLook PhotoLook::Random(std::mt19937& random) {
    auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    PhotoLook look;
    look.paper = uniform(170, 245);
    // The ink stays at least 90 levels below the paper and never goes above 90. For example, paper
    // 170 caps the ink at 80.
    look.ink = uniform(10, std::min(90.0, look.paper - 90));
    look.turnDegrees = uniform(-2.5, 2.5);
    look.blurSigma = uniform(0.3, 1.3);
    look.lightSlope = uniform(0, 50);
    look.lightAngle = uniform(0, 2 * M_PI);
    look.noiseSigma = uniform(1, 7);
    // Truncation gives qualities 45 to 94.
    look.jpegQuality = static_cast<int>(uniform(45, 95));
    return look;
}

cv::Mat TypefaceVariant(const cv::Mat& coverage, std::mt19937& random) {
    auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    // Stroke weight: the blurred glyph cut at a higher or lower level.
    cv::Mat weighted;
    // The blur width grows with glyph height, for example 1.0 for a 40-row glyph. A border of
    // three sigmas plus two gives the blur room to spread past the glyph's edges.
    const double sigma = std::max(0.5, coverage.rows / 40.0);
    cv::Mat framed;
    const int pad = static_cast<int>(3 * sigma) + 2;
    cv::copyMakeBorder(coverage, framed, pad, pad, pad, pad, cv::BORDER_CONSTANT, 0);
    cv::GaussianBlur(framed, weighted, cv::Size(), sigma);
    // The output reaches mid-grey where the blur value is 128 minus half the offset, between about
    // 105 and 151. A positive offset therefore thickens strokes and a negative one thins them, and
    // values saturate to 0..255.
    weighted.convertTo(weighted, CV_8U, 2.0, -128.0 + uniform(-45, 45));
    // Width and slant.
    const double widthScale = uniform(0.85, 1.15);
    const double slant = uniform(-0.12, 0.12);
    const cv::Mat transform =
        (cv::Mat_<double>(2, 3) << widthScale, slant, -slant * weighted.rows / 2.0, 0, 1, 0);
    cv::Mat variant;
    // The output width follows the width scale, plus one column for the rounding down.
    const int width = static_cast<int>(weighted.cols * widthScale) + 1;
    cv::warpAffine(weighted, variant, transform, cv::Size(width, weighted.rows), cv::INTER_LINEAR,
                   cv::BORDER_CONSTANT, 0);
    return variant;
}

cv::Mat Photograph(const cv::Mat& coverage, const PhotoLook& look, std::mt19937& random) {
    // Without a turn, the coverage is used as it is, sharing its data.
    cv::Mat turned = coverage;
    if (look.turnDegrees != 0.0) {
        const cv::Point2f centre(coverage.cols / 2.0f, coverage.rows / 2.0f);
        const cv::Mat rotation = cv::getRotationMatrix2D(centre, look.turnDegrees, 1.0);
        cv::warpAffine(coverage, turned, rotation, coverage.size(), cv::INTER_LINEAR,
                       cv::BORDER_CONSTANT, 0);
    }
    cv::Mat gray(coverage.size(), CV_32F);
    // The per-pixel light steps make the full lightSlope span the picture from edge to edge;
    // max(1, ...) guards an empty size.
    const double dx = std::cos(look.lightAngle) * look.lightSlope / std::max(1, coverage.cols);
    const double dy = std::sin(look.lightAngle) * look.lightSlope / std::max(1, coverage.rows);
    for (int r = 0; r < gray.rows; ++r) {
        const unsigned char* ink = turned.ptr<unsigned char>(r);
        float* out = gray.ptr<float>(r);
        for (int c = 0; c < gray.cols; ++c) {
            const double light = (c - gray.cols / 2.0) * dx + (r - gray.rows / 2.0) * dy;
            const double paper = look.paper + light;
            // Each pixel blends from the lit paper at coverage 0 to the unlit ink level at 255.
            // For example, paper 225, ink 40 and coverage 128 give about 132.
            out[c] = static_cast<float>(paper - ink[c] / 255.0 * (paper - look.ink));
        }
    }
    if (look.blurSigma > 0)
        cv::GaussianBlur(gray, gray, cv::Size(), look.blurSigma);
    cv::Mat noise(gray.size(), CV_32F);
    // OpenCV's generator is reseeded from the caller's generator so the noise follows the same
    // seed as everything else.
    cv::theRNG().state = random();
    cv::randn(noise, 0.0, look.noiseSigma);
    gray += noise;
    cv::Mat bytes;
    // convertTo rounds and saturates the float picture to 0..255.
    gray.convertTo(bytes, CV_8U);
    std::vector<unsigned char> jpeg;
    cv::imencode(".jpg", bytes, jpeg, {cv::IMWRITE_JPEG_QUALITY, look.jpegQuality});
    // Encoding and decoding adds the compression artefacts of the chosen quality.
    return cv::imdecode(jpeg, cv::IMREAD_GRAYSCALE);
}

}  // namespace lumigrab::trainer
