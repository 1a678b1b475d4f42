/*
 * Checks the document binarizer against a reference built from whole-image OpenCV calls, comparing
 * byte for byte or checking properties such as two output levels, handling of shadows and
 * isolation of a sub-image. The reference mixes two rules: a background rule for flat areas and a
 * local max/min rule where Otsu finds high contrast. Synthetic shadowed pages, random noise and
 * downscaled photos from the test data directory feed both sides. The cases vary the square size,
 * the threshold ratio and the image shape.
 */
#include "imaging/Binarize.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <string>

namespace lumigrab {
namespace {

// The binarization written out step by step with whole-image OpenCV operations, as the
// behaviour is defined; the production code must give the same bytes.
cv::Mat ReferenceBinarize(const cv::Mat& image, int k, int window, double w) {
    // A colour input is reduced to gray with the BGR weights; a gray input is used as it is.
    cv::Mat gray;
    if (image.channels() > 1) {
        cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
    } else {
        gray = image;
    }
    cv::Mat small, smallBackground, contrast, unused;
    // The background rule works on a tenth-size copy, so its median and contrast are measured
    // there, not on the full image.
    cv::resize(gray, small, cv::Size(), 0.1, 0.1, cv::INTER_LINEAR);
    // With window 301: 301 / 20 = 15, so the median aperture is 31 on the tenth-size copy, about
    // 310 full-size pixels.
    cv::medianBlur(small, smallBackground, 2 * (window / 20) + 1);
    cv::absdiff(small, smallBackground, contrast);
    // Otsu's threshold on the difference between the small image and its median background, capped
    // at 30, sets how far below the background a pixel may fall and still count as white.
    const int t = std::min(static_cast<int>(cv::threshold(contrast, unused, 0, 255,
                                                          cv::THRESH_BINARY | cv::THRESH_OTSU)),
                           30);
    cv::Mat background, lowered, lowRule;
    cv::resize(smallBackground, background, gray.size(), 0, 0, cv::INTER_LINEAR);
    // Subtraction saturates at 0. With background 140 and t 30, a pixel is white above 110; where
    // the background is at most t, any pixel above 0 is white.
    cv::subtract(background, cv::Scalar::all(t), lowered);
    cv::compare(gray, lowered, lowRule, cv::CMP_GT);

    cv::Mat blurred, localMax, localMin, range, highContrast, scaled, localThreshold, highRule;
    // The local rule takes its extremes from a 5×5 Gaussian-smoothed copy but compares the
    // unsmoothed gray against them.
    cv::GaussianBlur(gray, blurred, cv::Size(5, 5), 0, 0);
    const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k));
    // A constant border with OpenCV's default value keeps pixels outside the image out of the max
    // and the min. This matters once k exceeds the image, as in the 1201 case.
    cv::dilate(blurred, localMax, square, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    cv::erode(blurred, localMin, square, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    cv::addWeighted(localMax, 1, localMin, -1, 0, range);
    // Otsu on the local range splits pixels into high-contrast ones, which take the local rule,
    // and flat ones, which take the background rule.
    cv::threshold(range, highContrast, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    // convertTo scales and saturates. With localMax 200, localMin 100 and w 0.5, the range 100
    // becomes 50 and the threshold is 150; w 0.4 raises it to 160.
    range.convertTo(scaled, CV_8U, w);
    cv::subtract(localMax, scaled, localThreshold);
    cv::compare(gray, localThreshold, highRule, cv::CMP_GT);

    // Each pixel is white when the rule picked by its contrast class finds it brighter than its
    // threshold.
    cv::Mat notHigh = 255 - highContrast;
    return (highRule & highContrast) | (lowRule & notHigh);
}

// A page under a lamp: paper brightness falling from 235 on the left to 120 on the right (a
// shadow), with text in both the bright and the shadowed part.
cv::Mat ShadowedPage(int width = 900, int height = 640) {
    cv::Mat page(height, width, CV_8UC3);
    for (int x = 0; x < width; ++x) {
        // Paper falls linearly from 235 at column 0 to 120 at the last column; the channels differ
        // slightly, so the page is not pure gray.
        const double paper = 235 - 115.0 * x / (width - 1);
        page.col(x).setTo(cv::Scalar(paper, paper * 0.98, paper * 0.96));
    }
    for (int line = 0; line < 5; ++line) {
        // For width 900 the two text columns start at x 40 and 510, one in the light and one in
        // the shadow.
        for (const int x : {40, width / 2 + 60}) {
            cv::putText(page, "Report " + std::to_string(line), {x, 90 + 110 * line},
                        cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar(25, 25, 30), 5);
        }
    }
    return page;
}

// Returns an empty Mat when the file cannot be read, which callers assert against before use.
cv::Mat Photo(const std::string& name, double scale) {
    const cv::Mat photo = cv::imread(LUMIGRAB_TESTDATA "/documents/" + name, cv::IMREAD_COLOR);
    cv::Mat small;
    if (!photo.empty())
        cv::resize(photo, small, cv::Size(), scale, scale, cv::INTER_AREA);
    return small;
}

TEST(Binarize, MatchesTheStepByStepDefinition) {
    cv::RNG rng(7);
    cv::Mat noisy(333, 517, CV_8UC1);
    rng.fill(noisy, cv::RNG::UNIFORM, 0, 256);
    // Tall and narrow: many row stripes, each narrower than the window.
    cv::Mat strip(1100, 15, CV_8UC1);
    rng.fill(strip, cv::RNG::UNIFORM, 0, 256);
    // Both images are so small that their tenth-size copies have only a few pixels, and the low
    // one is colour.
    cv::Mat small(7, 9, CV_8UC1), low(13, 60, CV_8UC3);
    rng.fill(small, cv::RNG::UNIFORM, 0, 256);
    rng.fill(low, cv::RNG::UNIFORM, 0, 256);
    cv::Mat gray;
    cv::cvtColor(ShadowedPage(), gray, cv::COLOR_BGR2GRAY);
    const cv::Mat photo = Photo("inner-table-on-dark-background.jpg", 0.3);
    ASSERT_FALSE(photo.empty());
    struct Case {
        std::string name;
        cv::Mat image;
        int structureSize;
        double ratio;
    };
    // Consecutive calls of different sizes also check that nothing carries over between calls.
    for (const Case& c :
         {Case{"shadowed colour page", ShadowedPage(), 21, 0.5},
          Case{"shadowed gray page", gray, 21, 0.4}, Case{"photo", photo, 21, 0.5},
          Case{"photo, companion ratio", photo, 21, 0.4}, Case{"noise", noisy, 21, 0.5},
          Case{"noise, even square", noisy, 4, 0.5},
          Case{"noise, single pixel square", noisy, 1, 0.5},
          Case{"noise, wide square", noisy, 64, 0.3},
          Case{"noise, square beyond every edge", noisy, 1201, 0.5},
          Case{"narrow strip", strip, 21, 0.5}, Case{"small noise", small, 21, 0.5},
          Case{"low colour noise", low, 21, 0.5}, Case{"photo again", photo, 21, 0.5}}) {
        SCOPED_TRACE(c.name);
        // Window 301 is passed to both sides for every case.
        const cv::Mat expected = ReferenceBinarize(c.image, c.structureSize, 301, c.ratio);
        const cv::Mat actual = Binarize(c.image, c.structureSize, 301, c.ratio);
        ASSERT_EQ(actual.size(), expected.size());
        ASSERT_EQ(actual.type(), CV_8UC1);
        EXPECT_EQ(cv::norm(actual, expected, cv::NORM_INF), 0);
    }
}

TEST(Binarize, PartOfALargerImageIsBinarizedAsAnImageOfItsOwn) {
    // Pixels beyond a cut-out part must not leak into its result.
    cv::Mat gray;
    cv::cvtColor(ShadowedPage(), gray, cv::COLOR_BGR2GRAY);
    for (const cv::Rect& part : {cv::Rect(37, 41, 600, 500), cv::Rect(0, 100, 900, 300)}) {
        SCOPED_TRACE(part);
        const cv::Mat alone = gray(part).clone();
        // The reference gets a standalone copy, and the call without arguments must match it at
        // 21, 301 and 0.5.
        EXPECT_EQ(
            cv::norm(Binarize(gray(part)), ReferenceBinarize(alone, 21, 301, 0.5), cv::NORM_INF),
            0);
        const cv::Mat colour = ShadowedPage()(part);
        EXPECT_EQ(cv::norm(Binarize(colour), ReferenceBinarize(colour.clone(), 21, 301, 0.5),
                           cv::NORM_INF),
                  0);
    }
}

TEST(Binarize, ShadowStaysWhiteAndTextInItStaysBlack) {
    const cv::Mat page = ShadowedPage();
    const cv::Mat bw = Binarize(page);
    // Bare paper deep in the shadow (brightness about 130) and in the light.
    EXPECT_EQ(cv::countNonZero(bw(cv::Rect(760, 590, 120, 40)) == 0), 0);
    EXPECT_EQ(cv::countNonZero(bw(cv::Rect(20, 590, 120, 40)) == 0), 0);
    // Every text stroke, in the light and in the shadow, comes out black.
    cv::Mat gray, ink;
    cv::cvtColor(page, gray, cv::COLOR_BGR2GRAY);
    // Ink is gray below 60, eroded once with a 3×3 square, so only stroke cores are checked and
    // not their anti-aliased edges.
    cv::erode(gray < 60, ink, cv::Mat());
    for (const cv::Rect& part : {cv::Rect(0, 0, 300, 640), cv::Rect(600, 0, 300, 640)}) {
        const cv::Mat strokes = ink(part);
        ASSERT_GT(cv::countNonZero(strokes), 500);
        // Counts ink pixels that the binarizer turned white; any such pixel fails the test.
        EXPECT_EQ(cv::countNonZero(strokes & (bw(part) != 0)), 0);
    }
}

TEST(Binarize, ResultHasOnlyTwoLevels) {
    const cv::Mat bw = Binarize(Photo("with-graphics.jpg", 0.25));
    ASSERT_FALSE(bw.empty());
    EXPECT_EQ(cv::countNonZero(bw == 0) + cv::countNonZero(bw == 255),
              static_cast<int>(bw.total()));
}

TEST(Binarize, EmptyUnsupportedAndTinyImages) {
    // An empty input, 2- and 4-channel images and 16-bit gray all give an empty result.
    EXPECT_TRUE(Binarize(cv::Mat()).empty());
    EXPECT_TRUE(Binarize(cv::Mat(4, 4, CV_8UC2, cv::Scalar::all(9))).empty());
    EXPECT_TRUE(Binarize(cv::Mat(4, 4, CV_8UC4, cv::Scalar::all(9))).empty());
    EXPECT_TRUE(Binarize(cv::Mat(4, 4, CV_16UC1, cv::Scalar::all(9))).empty());
    for (const cv::Size size :
         {cv::Size(1, 1), cv::Size(4, 3), cv::Size(1, 500), cv::Size(500, 2)}) {
        SCOPED_TRACE(size);
        // Even a 1×1 or 2-row page, whose tenth-size copy is almost nothing, must come back at
        // full size as one channel.
        const cv::Mat bw = Binarize(cv::Mat(size, CV_8UC3, cv::Scalar::all(200)));
        EXPECT_EQ(bw.size(), size);
        EXPECT_EQ(bw.type(), CV_8UC1);
    }
    // Squares and background windows below their smallest meaningful size.
    const cv::Mat page = Photo("with-graphics.jpg", 0.1);
    ASSERT_FALSE(page.empty());
    for (const auto& [square, window] :
         {std::pair{0, 301}, std::pair{-5, 301}, std::pair{21, -400}, std::pair{21, 0}}) {
        SCOPED_TRACE(std::to_string(square) + " " + std::to_string(window));
        const cv::Mat bw = Binarize(page, square, window, 0.5);
        EXPECT_EQ(bw.size(), page.size());
        EXPECT_EQ(cv::countNonZero(bw == 0) + cv::countNonZero(bw == 255),
                  static_cast<int>(bw.total()));
    }
}

}  // namespace
}  // namespace lumigrab
