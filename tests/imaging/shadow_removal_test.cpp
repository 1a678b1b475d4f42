/*
 * Checks the shadow flattening of CImageProcess against ReferenceRemoveShadow, a whole-image
 * version of the same steps. Those steps are: estimate a background from a blurred tenth-size
 * copy, keep paper pixels brighter than it, average them into a grid 200 cells wide, clean and fit
 * each grid column, fill empty cells from nearby columns, then divide brightness by the upsampled
 * grid. The first test demands the same return flag and identical bytes over synthetic and
 * photographed pages. The other tests check visible outcomes: white paper, dark text, neutral
 * tints, refused dark pages, in-place calls, and shapes kept for empty, odd and tiny inputs.
 */
#include "imaging/ImageProcess.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace lumigrab {
namespace {

// Shadow removal written out step by step with whole-image OpenCV operations, as the behaviour
// is defined; the production code must give the same bytes.
bool ReferenceRemoveShadow(const cv::Mat& in, cv::Mat& out) {
    // Starting from a copy means every early false return leaves out equal to the input.
    out = in.clone();
    std::vector<cv::Mat> hsv;
    cv::Mat w;
    if (in.channels() == 3) {
        cv::Mat converted;
        cv::cvtColor(in, converted, cv::COLOR_BGR2HSV);
        cv::split(converted, hsv);
        // For colour input only the V plane is flattened; hue and saturation are kept for the
        // merge at the end, and saturation is also used to decide what counts as uncoloured.
        w = hsv[2];
    } else {
        w = in;
    }
    cv::Mat small, background, mask;
    // A tenth-size copy, e.g. 800x600 becomes 80x60, so the box blur works on a coarse view of the
    // lighting.
    cv::resize(w, small, cv::Size(), 0.1, 0.1, cv::INTER_LINEAR);
    // The blur side grows with the larger image side: for 800 pixels, 0.005 x 800 = 4, so the
    // kernel is 1 + 2 x 4 = 9.
    const int side = 1 + 2 * static_cast<int>(0.005 * std::max(w.rows, w.cols));
    cv::blur(small, small, cv::Size(side, side));
    // Saturating 8-bit arithmetic: the blurred level is lowered by 25 and then raised to at least
    // 40, so very dark areas still give a usable threshold.
    cv::subtract(small, cv::Scalar(25), small);
    cv::max(small, cv::Scalar(40), small);
    cv::resize(small, background, w.size(), 0, 0, cv::INTER_LINEAR);
    // The mask marks pixels brighter than their local background, which on a document is bare
    // paper.
    cv::compare(w, background, mask, cv::CMP_GT);
    // A 7x7 erosion shrinks the mask away from the edges of text and shadows, so cells average
    // only clear paper.
    cv::erode(mask, mask, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7)));
    cv::Scalar mean, deviation;
    cv::meanStdDev(w, mean, deviation, mask);
    // Pages whose paper averages below 120 are treated as too dark to flatten and returned
    // unchanged.
    if (mean[0] < 120)
        return false;
    // Cells darker than 2.5 standard deviations below the paper mean are ignored as not paper.
    const int t = static_cast<int>(mean[0] - 2.5 * deviation[0]);

    // The grid is always 200 cells wide with rows in proportion; 800x600 gives 150 rows with a
    // pitch p of 4, and 1539x1157 gives 150 rows with p = 7.695 and cells 7 wide.
    const int gridRows = 200 * w.rows / w.cols;
    cv::Mat grid = cv::Mat::zeros(gridRows, 200, CV_8UC1);
    const double p = w.cols / 200.0;
    const int c = static_cast<int>(p);
    for (int i = 0; i < gridRows; ++i) {
        for (int j = 0; j < 200; ++j) {
            const cv::Rect cell(static_cast<int>(p * j), static_cast<int>(p * i), c, c);
            // A cell counts only if at least half of its p x p area is in the mask, e.g. 8 of 16
            // pixels when p is 4.
            if (cv::countNonZero(mask(cell)) < 0.5 * p * p)
                continue;
            const double m = cv::mean(w(cell), mask(cell))[0];
            // The masked mean is rounded to the nearest integer; a zero cell means no value
            // throughout the later steps.
            if (m >= t)
                grid.at<uchar>(i, j) = static_cast<uchar>(std::floor(m + 0.5));
        }
    }
    for (int j = 0; j < 200; ++j) {
        std::vector<int> filled;
        for (int i = 0; i < gridRows; ++i) {
            if (grid.at<uchar>(i, j))
                filled.push_back(i);
        }
        if (filled.size() >= 2) {
            // Values are promoted to int, so the floor may go negative and then nothing is
            // cleared; with ends 200 and 190 the floor is 180, and a middle cell of 175 is dropped
            // as a shadow dip.
            const int floor =
                std::min(grid.at<uchar>(filled.front(), j), grid.at<uchar>(filled.back(), j)) - 10;
            for (int i : filled) {
                if (grid.at<uchar>(i, j) <= floor)
                    grid.at<uchar>(i, j) = 0;
            }
        }
    }
    for (int j = 0; j < 200; ++j) {
        std::vector<int> filled;
        for (int i = 0; i < gridRows; ++i) {
            if (grid.at<uchar>(i, j))
                filled.push_back(i);
        }
        const int n = static_cast<int>(filled.size());
        // A column is fitted only with at least 5 cells, at least a twentieth of the rows and a
        // spread of at least a third of them; with 150 rows that means 7 cells spanning 50 rows.
        if (n < 5 || n < gridRows / 20 || n == 0 || filled.back() - filled.front() < gridRows / 3) {
            continue;
        }
        // These are the least-squares normal equations for v = c0 + c1 i + c2 i^2: a holds the
        // sums of i^(r+q) and b the sums of v i^r.
        cv::Mat a = cv::Mat::zeros(3, 3, CV_64F), b = cv::Mat::zeros(3, 1, CV_64F);
        for (int i : filled) {
            const double v = grid.at<uchar>(i, j);
            for (int r = 0; r < 3; ++r) {
                for (int q = 0; q < 3; ++q)
                    a.at<double>(r, q) += std::pow(i, r + q);
                b.at<double>(r) += v * std::pow(i, r);
            }
        }
        cv::Mat inverse;
        cv::invert(a, inverse, cv::DECOMP_LU);
        const cv::Mat coefficients = inverse * b;
        // The fitted curve replaces the whole column, clamped to 0..255 and truncated; values
        // below 1 become 0 and are filled by the next step.
        for (int i = 0; i < gridRows; ++i) {
            const double v = coefficients.at<double>(0) + coefficients.at<double>(1) * i +
                             coefficients.at<double>(2) * i * i;
            grid.at<uchar>(i, j) = static_cast<uchar>(std::clamp(v, 0.0, 255.0));
        }
    }
    for (int j = 0; j < 200; ++j) {
        for (int i = 0; i < gridRows; ++i) {
            if (grid.at<uchar>(i, j))
                continue;
            // For each empty cell the nearest column with a value in that row is searched, the
            // right side first at equal distance, and that entire column is copied over column j.
            for (int d = 1; d < 200; ++d) {
                int from = -1;
                if (j + d < 200 && grid.at<uchar>(i, j + d)) {
                    from = j + d;
                } else if (j - d >= 0 && grid.at<uchar>(i, j - d)) {
                    from = j - d;
                }
                if (from >= 0) {
                    grid.col(from).copyTo(grid.col(j));
                    break;
                }
            }
        }
    }
    cv::Mat g;
    // Linear upsampling turns the 200-wide grid into a smooth background the size of the image.
    cv::resize(grid, g, w.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat flat = w.clone();
    // The inner rectangle leaves a 5% margin on each side; for 800x600 it spans x 40..759 and y
    // 30..569.
    const cv::Rect inner(static_cast<int>(0.05 * w.cols), static_cast<int>(0.05 * w.rows),
                         w.cols - 2 * static_cast<int>(0.05 * w.cols),
                         w.rows - 2 * static_cast<int>(0.05 * w.rows));
    for (int y = 0; y < w.rows; ++y) {
        for (int x = 0; x < w.cols; ++x) {
            // Brightness is scaled so paper at its background level reaches 265 and saturates at
            // 255, with the background floored at 60; text at 30 on a background of 200 gives 30 x
            // 265 / 200 = 39.
            int v = std::min(255, w.at<uchar>(y, x) * 265 / std::max<int>(g.at<uchar>(y, x), 60));
            const bool uncoloured = hsv.empty() || hsv[1].at<uchar>(y, x) < 51;
            // Near the border, bright uncoloured pixels at 215 or more are pushed to full white so
            // page edges come out clean.
            if (!inner.contains(cv::Point(x, y)) && v >= 215 && uncoloured)
                v = 255;
            // Bright pixels with saturation below 51 lose their saturation entirely, which turns a
            // faint tint into neutral grey or white.
            if (!hsv.empty() && v >= 235 && uncoloured)
                hsv[1].at<uchar>(y, x) = 0;
            flat.at<uchar>(y, x) = static_cast<uchar>(v);
        }
    }
    if (hsv.empty()) {
        // Gray input returns the flattened plane itself; colour input merges it back as V and
        // converts to BGR.
        out = flat;
    } else {
        hsv[2] = flat;
        cv::Mat merged;
        cv::merge(hsv, merged);
        cv::cvtColor(merged, out, cv::COLOR_HSV2BGR);
    }
    return true;
}

// A page lit from the left: paper brightness falling from 240 to 150 across it, with a
// darker arm shadow, black text, a red stamp and a blue-grey tint.
cv::Mat LitPage(int width = 800, int height = 600) {
    cv::Mat page(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double paper = 240 - 90.0 * x / width - 20.0 * y / height;
            if (std::abs(x - 2 * y / 3 - 300) < 40)
                paper -= 35;  // arm shadow
            page.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uchar>(paper * 1.0),
                                                 cv::saturate_cast<uchar>(paper * 0.97),
                                                 cv::saturate_cast<uchar>(paper * 0.95));
        }
    }
    for (int line = 0; line < 8; ++line) {
        cv::putText(page, "Lighting test line " + std::to_string(line), {60, 80 + 60 * line},
                    cv::FONT_HERSHEY_SIMPLEX, 1.0, cv::Scalar(30, 30, 30), 2);
    }
    cv::circle(page, {620, 450}, 60, cv::Scalar(40, 40, 220), 8);  // the stamp
    return page;
}

cv::Mat Gray(const cv::Mat& bgr) {
    cv::Mat gray;
    cv::cvtColor(bgr, gray, cv::COLOR_RGB2GRAY);
    return gray;
}

TEST(RemoveShadow, MatchesTheStepByStepDefinition) {
    const cv::Mat photo = cv::imread(LUMIGRAB_TESTDATA "/documents/a4-on-white-background.jpg");
    ASSERT_FALSE(photo.empty());
    cv::Mat smallPhoto;
    cv::resize(photo, smallPhoto, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
    // A size that is no multiple of the vector width, with cells of an uneven pitch and rows
    // below the last grid row.
    cv::Mat oddPhoto;
    cv::resize(photo, oddPhoto, cv::Size(1539, 1157), 0, 0, cv::INTER_AREA);
    cv::Mat covered = LitPage();
    cv::rectangle(covered, cv::Rect(380, 0, 30, 600), cv::Scalar(20, 20, 20), cv::FILLED);
    // Every 24-bit colour once, on a page bright enough to be flattened.
    cv::Mat allColours(4096, 4096, CV_8UC3);
    // Pixel i holds blue = i's low byte, green the next and red the top byte, so the 4096 x 4096
    // grid covers each 24-bit value once.
    for (int i = 0; i < 4096 * 4096; ++i) {
        allColours.at<cv::Vec3b>(i / 4096, i % 4096) =
            cv::Vec3b(uchar(i), uchar(i >> 8), uchar(i >> 16));
    }
    const std::vector<std::pair<std::string, cv::Mat>> cases = {{"every colour", allColours},
                                                                {"lit page", LitPage()},
                                                                {"lit page, gray", Gray(LitPage())},
                                                                {"covered column", covered},
                                                                {"photo", smallPhoto},
                                                                {"photo, gray", Gray(smallPhoto)},
                                                                {"photo, odd size", oddPhoto},
                                                                {"narrow page", LitPage(430, 900)}};
    const CImageProcess process;
    for (const auto& [name, page] : cases) {
        SCOPED_TRACE(name);
        cv::Mat expected, actual;
        const bool expectedFlattened = ReferenceRemoveShadow(page, expected);
        // Production and reference must agree on whether the page was flattened, and every case is
        // expected to be flattened.
        EXPECT_EQ(process.RemoveShadow(page, actual), expectedFlattened);
        EXPECT_TRUE(expectedFlattened);
        ASSERT_EQ(actual.size(), expected.size());
        ASSERT_EQ(actual.type(), expected.type());
        // A maximum absolute difference of 0 requires byte-identical output.
        EXPECT_EQ(cv::norm(actual, expected, cv::NORM_INF), 0);
    }
}

TEST(RemoveShadow, EvenlyLitPaperBecomesWhiteAndTextStaysDark) {
    cv::Mat page(600, 800, CV_8UC1, cv::Scalar(200));
    cv::putText(page, "Evenly lit", {100, 300}, cv::FONT_HERSHEY_SIMPLEX, 3.0, cv::Scalar(30), 8);
    cv::Mat flat;
    ASSERT_TRUE(CImageProcess().RemoveShadow(page, flat));
    // Paper at 200 meets a background near 200, giving 265 before the cap, so bare paper becomes
    // 255.
    EXPECT_EQ(flat.at<uchar>(50, 400), 255);
    EXPECT_EQ(flat.at<uchar>(550, 700), 255);
    cv::Mat text = page < 60;
    double darkest = 0, brightest = 0;
    cv::minMaxLoc(flat, &darkest, &brightest, nullptr, nullptr, text);
    // Text drawn at 30 stays below 60 after scaling by about 265 / 200.
    EXPECT_LT(brightest, 60);
}

TEST(RemoveShadow, ShadowedPaperBecomesEven) {
    const cv::Mat page = Gray(LitPage());
    cv::Mat flat;
    ASSERT_TRUE(CImageProcess().RemoveShadow(page, flat));
    // Bare paper across the fall-off of the light, away from the narrow arm shadow.
    for (const cv::Point p :
         {cv::Point(700, 30), cv::Point(760, 570), cv::Point(30, 560), cv::Point(560, 40)}) {
        SCOPED_TRACE(p);
        EXPECT_LT(page.at<uchar>(p), 235);
        // Each sample point starts below 235 in the lit page yet must reach at least 245 after
        // flattening.
        EXPECT_GE(flat.at<uchar>(p), 245);
    }
}

TEST(RemoveShadow, DarkPagesAreLeftAlone) {
    cv::Mat page(300, 400, CV_8UC3, cv::Scalar(60, 80, 100));
    cv::circle(page, {200, 150}, 80, cv::Scalar(110, 90, 70), cv::FILLED);
    cv::Mat out;
    // Every pixel's V is 100 or 110, so the masked mean is below 120 and the call refuses, leaving
    // out as a copy of the input.
    EXPECT_FALSE(CImageProcess().RemoveShadow(page, out));
    EXPECT_EQ(cv::norm(out, page, cv::NORM_INF), 0);
}

TEST(RemoveShadow, WeakColoursTurnNeutralAndAStampKeepsItsColour) {
    const cv::Mat page = LitPage();
    cv::Mat out;
    ASSERT_TRUE(CImageProcess().RemoveShadow(page, out));
    const cv::Vec3b paper = out.at<cv::Vec3b>(560, 100);
    // Light paper with a slight tint has low saturation, so zeroing it makes blue, green and red
    // equal.
    EXPECT_EQ(paper[0], paper[1]);
    EXPECT_EQ(paper[1], paper[2]);
    cv::Mat hsv;
    cv::cvtColor(out, hsv, cv::COLOR_BGR2HSV);
    // The stamp ring has radius 60 around (620, 450), so (680, 450) lies on its 8-pixel stroke.
    const cv::Vec3b stamp = hsv.at<cv::Vec3b>(450, 680);  // on the stamp's ring
    EXPECT_GT(stamp[1], 150);
    EXPECT_GT(out.at<cv::Vec3b>(450, 680)[2], 150);  // still red
}

TEST(RemoveShadow, ACoveredColumnTakesItsNeighbourBackground) {
    // A dark bar over the full height hides the paper of its grid columns; they borrow the
    // neighbouring columns' paper level, so the bar is divided by that, not by the floor of 60.
    cv::Mat page(600, 800, CV_8UC1, cv::Scalar(200));
    cv::rectangle(page, cv::Rect(380, 0, 30, 600), cv::Scalar(40), cv::FILLED);
    cv::Mat flat;
    ASSERT_TRUE(CImageProcess().RemoveShadow(page, flat));
    // The bar has value 40 and its columns borrow a neighbouring paper level near 190, so the
    // result is at most 40 x 265 / 190 = 55; with the floor of 60 it would be 176.
    EXPECT_LE(flat.at<uchar>(300, 395), 40 * 265 / 190);
    EXPECT_EQ(flat.at<uchar>(300, 100), 255);
}

TEST(RemoveShadow, InAndOutMayBeTheSameMatrix) {
    cv::Mat page = LitPage();
    cv::Mat expected;
    ASSERT_TRUE(CImageProcess().RemoveShadow(page, expected));
    const cv::Mat original = page.clone();
    // Passing the same matrix as input and output must give the same bytes as a call with separate
    // matrices.
    ASSERT_TRUE(CImageProcess().RemoveShadow(page, page));
    EXPECT_EQ(cv::norm(page, expected, cv::NORM_INF), 0);
    // A caller's separate buffer of the right shape is filled, the input left alone.
    cv::Mat input = original.clone(), output(original.size(), original.type(), cv::Scalar::all(1));
    ASSERT_TRUE(CImageProcess().RemoveShadow(input, output));
    EXPECT_EQ(cv::norm(output, expected, cv::NORM_INF), 0);
    // A preallocated output of matching shape is overwritten, while the input remains bit-for-bit
    // as before.
    EXPECT_EQ(cv::norm(input, original, cv::NORM_INF), 0);
}

TEST(RemoveShadow, EmptyUnsupportedAndTinyImages) {
    const CImageProcess process;
    cv::Mat out(2, 2, CV_8UC1);
    // Empty input is refused and the output is emptied.
    EXPECT_FALSE(process.RemoveShadow(cv::Mat(), out));
    EXPECT_TRUE(out.empty());
    for (const cv::Mat& odd : {cv::Mat(5, 5, CV_8UC2, cv::Scalar::all(200)),
                               cv::Mat(5, 5, CV_8UC4, cv::Scalar::all(200))}) {
        EXPECT_FALSE(process.RemoveShadow(odd, out));
        // Two- and four-channel images are refused, and the output is a copy of the input.
        EXPECT_EQ(cv::norm(out, odd, cv::NORM_INF), 0);
    }
    for (const cv::Mat& tiny :
         {cv::Mat(1, 1, CV_8UC1, cv::Scalar(200)), cv::Mat(1, 1, CV_8UC3, cv::Scalar::all(200)),
          cv::Mat(3, 4, CV_8UC3, cv::Scalar::all(230)), cv::Mat(1, 900, CV_8UC1, cv::Scalar(220)),
          cv::Mat(900, 1, CV_8UC1, cv::Scalar(220)), cv::Mat(200000, 1, CV_8UC1, cv::Scalar(220)),
          cv::Mat(2, 300, CV_8UC3, cv::Scalar::all(210))}) {
        SCOPED_TRACE(tiny.size());
        // The return value is not checked here; only the output's size and type must match the
        // input for degenerate sizes.
        process.RemoveShadow(tiny, out);
        EXPECT_EQ(out.size(), tiny.size());
        EXPECT_EQ(out.type(), tiny.type());
    }
}

}  // namespace
}  // namespace lumigrab
