// The other size normalizers and feature extractors a template may name: their output layout,
// hand-computed values, name parsing and messages, and a template naming them that loads and
// recognizes.
#include "recognition/CICLPFFeatureExtractor.h"
#include "recognition/CrossLineFeatureExtractor.h"
#include "recognition/GaborFeatureExtractors.h"
#include "recognition/HVHistogramsFeatureExtractor.h"
#include "recognition/ImageProcessor.h"
#include "recognition/MomentNormalizers.h"
#include "recognition/OcrClassifierHandle.h"
#include "recognition/PeripheralFeatureExtractor.h"
#include "recognition/StrokePosFeatureExtractor.h"

#include "OcrTestTemplates.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace lumigrab::ocr {
namespace {

// A small picture: '.' background, '#' ink 100, '+' ink 50.
TplMatrix Picture(const std::vector<std::string>& lines) {
    // The size comes from the number of lines and the length of the first line, so every line must
    // be that long and there must be at least one. Cells are packed row after row, which is the
    // layout Pixel reads back.
    TplMatrix image(kTplUInt8, static_cast<int>(lines.size()), static_cast<int>(lines[0].size()));
    for (std::size_t r = 0; r < lines.size(); ++r) {
        for (std::size_t c = 0; c < lines[r].size(); ++c)
            image.U8()[r * lines[0].size() + c] = lines[r][c] == '#'   ? 100
                                                  : lines[r][c] == '+' ? 50
                                                                       : 0;
    }
    return image;
}

// The copy goes one row at a time because a cv::Mat row can be a view into a wider image with a
// longer stride, while TplMatrix rows are packed back to back. The source must be single-channel
// 8-bit.
TplMatrix FromMat(const cv::Mat& ink) {
    TplMatrix image(kTplUInt8, ink.rows, ink.cols);
    for (int r = 0; r < ink.rows; ++r)
        std::memcpy(image.U8() + static_cast<std::size_t>(r) * ink.cols, ink.ptr(r), ink.cols);
    return image;
}

// This reads only the packed 8-bit layout, so it suits kTplUInt8 images alone.
int Pixel(const TplMatrix& image, int r, int c) {
    return image.U8()[r * image.Cols() + c];
}

// Every element is widened through Value, so float and integer features compare against the same
// vector of doubles.
std::vector<double> Values(const TplMatrix& m) {
    std::vector<double> values(m.Count());
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = m.Value(i);
    return values;
}

// Intensity-weighted mean column of an image.
double InkCentreColumn(const TplMatrix& image) {
    // Each pixel adds its value to the weight and value times column to the moment. An image with
    // no ink leaves both sums at zero, and the result is then NaN.
    double sum = 0, cols = 0;
    for (int r = 0; r < image.Rows(); ++r) {
        for (int c = 0; c < image.Cols(); ++c) {
            sum += Pixel(image, r, c);
            cols += c * Pixel(image, r, c);
        }
    }
    return cols / sum;
}

// This counts rows holding at least one nonzero pixel, which measures how tall the normalized ink
// came out.
int RowsWithInk(const TplMatrix& image) {
    int count = 0;
    for (int r = 0; r < image.Rows(); ++r) {
        bool ink = false;
        for (int c = 0; c < image.Cols(); ++c)
            ink = ink || Pixel(image, r, c) != 0;
        count += ink;
    }
    return count;
}

// ---- Moment normalizers ----------------------------------------------------------------

TEST(MomentNormalizers, SymmetricBlockFillsTheBoxOfTwoDeviations) {
    // An 8 x 8 block at 10..17: centroid 14, deviation on each side sqrt(5.25), so the box
    // runs from round(9.42) = 9 to round(18.58) = 19. Output column i samples the source at
    // 9 + 10 (i + 0.5) / 64 - 0.5: column 3 at 9.05 already takes a little ink, column 2 at
    // 8.89 none; column 60 at 17.95 still some, column 61 at 18.11 none.
    cv::Mat ink = cv::Mat::zeros(40, 40, CV_8UC1);
    // The block covers rows and columns 10..17. It is symmetric, so both moment normalizers get
    // the same box and are held to the same expectations.
    ink(cv::Rect(10, 10, 8, 8)).setTo(200);
    for (const char* name : {"BI", "B2"}) {
        const TplMatrix out = CreateNormalizer(name)->Normalize(FromMat(ink));
        ASSERT_EQ(out.Type(), kTplUInt8);
        ASSERT_EQ(out.Rows(), 64);
        ASSERT_EQ(out.Cols(), 64);
        // Row 32 checks the horizontal edges and column 32 checks the vertical ones. Both should
        // fall on the same output indices because the box is square.
        EXPECT_EQ(Pixel(out, 32, 2), 0) << name;
        EXPECT_GT(Pixel(out, 32, 3), 0) << name;
        EXPECT_GT(Pixel(out, 32, 60), 0) << name;
        EXPECT_EQ(Pixel(out, 32, 61), 0) << name;
        EXPECT_EQ(Pixel(out, 2, 32), 0) << name;
        EXPECT_GT(Pixel(out, 3, 32), 0) << name;
        // The centre samples deep inside the block, so it must carry nearly full ink rather than
        // an interpolated edge.
        EXPECT_GT(Pixel(out, 32, 32), 128) << name;
    }
}

TEST(MomentNormalizers, HeavySideOfACharacterIsStretchedToTheCentre) {
    // A "T" whose heavy bar (rows 5..14) outweighs its stem (rows 15..44): the ink's centroid
    // lies at the foot of the bar, and the moment normalizers bring it to mid-height, so the
    // bar fills the upper half; the linear normalizer gives the bar the top quarter only.
    cv::Mat ink = cv::Mat::zeros(60, 60, CV_8UC1);
    // The bar has 400 pixels centred on row 9.5 and the stem has 120 centred on row 29.5. The
    // centroid is (3800 + 3540) / 520 = 14.1, at the bar's lowest row.
    ink(cv::Rect(10, 5, 40, 10)).setTo(200);
    ink(cv::Rect(28, 15, 4, 30)).setTo(200);
    // With linear scaling, ink spans rows 5..44, which is 40 rows, and the bar takes 10 of them.
    // Scaled to 64, the bar fills about 16 rows, so row 12 has ink and row 24 does not.
    const TplMatrix linear = CreateNormalizer("LN")->Normalize(FromMat(ink));
    EXPECT_NE(Pixel(linear, 12, 10), 0);
    EXPECT_EQ(Pixel(linear, 24, 10), 0);
    for (const char* name : {"BI", "B2"}) {
        const TplMatrix out = CreateNormalizer(name)->Normalize(FromMat(ink));
        // Row 6 is empty, rows 12 and 29 are in the bar, and row 34 is below it. The bar therefore
        // reaches about mid-height, where the centroid was moved.
        EXPECT_EQ(Pixel(out, 6, 10), 0) << name;
        EXPECT_NE(Pixel(out, 12, 10), 0) << name;
        EXPECT_NE(Pixel(out, 29, 10), 0) << name;
        EXPECT_EQ(Pixel(out, 34, 10), 0) << name;
        // Bar and stem are both centred on column 29.5, so the T is left-right symmetric and its
        // ink centre should land at 31.5, the middle of 0..63.
        EXPECT_NEAR(InkCentreColumn(out), 31.5, 1.0) << name;
    }
}

TEST(MomentNormalizers, AspectKeepingVariantLeavesADashFlatterThanSquare) {
    // A 40 x 6 dash has a moment box of 46 x 6: the square box gives it 6/46 of the height
    // (about 8 rows); the variant gives the short side sqrt(sin(pi/2 * 6/46)) of 64, about
    // 29 rows.
    cv::Mat ink = cv::Mat::zeros(30, 50, CV_8UC1);
    // The dash covers columns 5..44 and rows 12..17. Worked through: 6/46 of 64 is 8.3 rows, and
    // sin(0.205) = 0.204, whose root 0.451 times 64 gives 28.9 rows.
    ink(cv::Rect(5, 12, 40, 6)).setTo(200);
    const int square = RowsWithInk(CreateNormalizer("BI")->Normalize(FromMat(ink)));
    const int kept = RowsWithInk(CreateNormalizer("B2")->Normalize(FromMat(ink)));
    // The ranges allow a row or two for interpolated edge rows.
    EXPECT_GE(square, 7);
    EXPECT_LE(square, 11);
    EXPECT_GE(kept, 27);
    EXPECT_LE(kept, 31);
}

// ---- Projection spectra ------------------------------------------------------------------

TplMatrix Row(const std::vector<int>& values) {
    // Values are cast to 8 bits, so they must lie in 0..255.
    TplMatrix row(kTplUInt8, 1, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        row.U8()[i] = static_cast<std::uint8_t>(values[i]);
    return row;
}

struct SpectrumCase {
    std::string testName;
    std::string name;
    std::vector<int> row;  // a one-row image: its column sums are the values, its row sum one
    // This is the expected row count: 2 when real and imaginary parts go in separate rows, 1 when
    // magnitudes are stored. Each row holds the column spectrum bins followed by one row-spectrum
    // bin.
    int rows;
    std::vector<double> expected;
};

class ProjectionSpectra : public ::testing::TestWithParam<SpectrumCase> {};

TEST_P(ProjectionSpectra, ColumnSpectrumThenRowSpectrum) {
    const SpectrumCase& c = GetParam();
    const TplMatrix feature = CreateFeatureExtractor(c.name)->Extract(Row(c.row));
    // The size is checked before indexing, so a length mismatch stops the case instead of reading
    // past the expected values.
    ASSERT_EQ(feature.Type(), kTplFloat32);
    ASSERT_EQ(feature.Rows(), c.rows);
    const std::vector<double> values = Values(feature);
    ASSERT_EQ(values.size(), c.expected.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], c.expected[i], 1e-5) << i;
}

// The names cover case-insensitivity and a trailing 0 acting like no suffix. HVH1 and HVHMAG give
// magnitudes, for example |-2+2i| = sqrt(8). Case names must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Names, ProjectionSpectra,
    ::testing::Values(
        // 1 2 3 4 transforms to 10, -2+2i, -2, -2-2i; the row sum 10 to itself. Real parts
        // first, imaginary parts in the second row.
        SpectrumCase{"ComplexName", "HVH", {1, 2, 3, 4}, 2, {10, -2, -2, -2, 10, 0, 2, 0, -2, 0}},
        SpectrumCase{"ComplexNameZeroAnyCase",
                     "hvh0",
                     {1, 2, 3, 4},
                     2,
                     {10, -2, -2, -2, 10, 0, 2, 0, -2, 0}},
        // 1 1 1 padded to 1 1 1 0 transforms to 3, -i, 1, i.
        SpectrumCase{"OtherNameGivesMagnitudesOfPaddedSums", "HVH1", {1, 1, 1}, 1, {3, 1, 1, 1, 3}},
        SpectrumCase{
            "LongerName", "HVHMAG", {1, 2, 3, 4}, 1, {10, std::sqrt(8.0), 2, std::sqrt(8.0), 10}}),
    [](const ::testing::TestParamInfo<SpectrumCase>& info) { return info.param.testName; });

// The in-place ForwardDft is checked against a direct O(n^2) sum with exponent -2*pi*k*j/n. The
// sizes are powers of two, including the trivial size 1.
TEST(ProjectionSpectra, TransformMatchesTheDftFormulaAtEverySize) {
    for (const std::size_t n : {1u, 2u, 8u, 64u}) {
        std::vector<CComplex<float>> data(n);
        for (std::size_t i = 0; i < n; ++i)
            data[i] = {static_cast<float>((i * 7) % 5), static_cast<float>((i * 3) % 4) - 1.0f};
        // The input is kept before the transform because ForwardDft overwrites data.
        const std::vector<CComplex<float>> input = data;
        ForwardDft(data);
        for (std::size_t k = 0; k < n; ++k) {
            double re = 0, im = 0;
            for (std::size_t j = 0; j < n; ++j) {
                const double angle = -2.0 * std::numbers::pi * static_cast<double>(k * j) / n;
                re += input[j].re * std::cos(angle) - input[j].im * std::sin(angle);
                im += input[j].re * std::sin(angle) + input[j].im * std::cos(angle);
            }
            // The tolerance allows float rounding in sums that reach a few hundred at n = 64.
            EXPECT_NEAR(data[k].re, re, 1e-3) << n << ":" << k;
            EXPECT_NEAR(data[k].im, im, 1e-3) << n << ":" << k;
        }
    }
}

// ---- Peripheral distances ----------------------------------------------------------------

struct PeripheralCase {
    std::string testName;
    TplMatrix image;
    std::vector<int> first, second;  // left, bottom, right, top
};

class PeripheralFeatures : public ::testing::TestWithParam<PeripheralCase> {};

TEST_P(PeripheralFeatures, DistancesSummedPerBand) {
    const PeripheralCase& c = GetParam();
    // The feature is two rows of 32 ints. The first row holds the distance to the first ink and
    // the second the gap after it, or the distance to the line's end.
    const TplMatrix feature = CPeripheralFeatureExtractorImp(8, 8).Extract(c.image);
    ASSERT_EQ(feature.Type(), kTplInt32);
    ASSERT_EQ(feature.Rows(), 2);
    ASSERT_EQ(feature.Cols(), 32);
    const std::vector<int> first(feature.I32(), feature.I32() + 32);
    const std::vector<int> second(feature.I32() + 32, feature.I32() + 64);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
}

// This joins the four per-direction lists of eight into the 32 values of one feature row.
std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A square 8-bit image with a single 255 pixel at (r, c), packed row-major.
TplMatrix OnePixel(int side, int r, int c) {
    TplMatrix image(kTplUInt8, side, side);
    image.U8()[r * side + c] = 255;
    return image;
}

// In the 16-pixel case, left band 2 holds rows 4 and 5. Row 5 reaches ink after 10 and row 4 is
// empty (16), giving 26; after the ink, 16 - 11 = 5 remain. From the right, 5 + 16 = 21, then 10.
INSTANTIATE_TEST_SUITE_P(
    Images, PeripheralFeatures,
    ::testing::Values(
        // Row 2 holds ink at columns 1 and 4: from the left 1 then a gap of 2, from the right
        // 3 then 2. Columns 1 and 4: from the top 2 then 5 to the end, from the bottom 5
        // then 2. Lines without ink: their length, then 0.
        PeripheralCase{"OneBandPerLine",
                       Picture({"........", "........", ".#..#...", "........", "........",
                                "........", "........", "........"}),
                       Concat({{8, 8, 1, 8, 8, 8, 8, 8},
                               {8, 5, 8, 8, 5, 8, 8, 8},
                               {8, 8, 3, 8, 8, 8, 8, 8},
                               {8, 2, 8, 8, 2, 8, 8, 8}}),
                       Concat({{0, 0, 2, 0, 0, 0, 0, 0},
                               {0, 2, 0, 0, 2, 0, 0, 0},
                               {0, 0, 2, 0, 0, 0, 0, 0},
                               {0, 5, 0, 0, 5, 0, 0, 0}})},
        // 16 x 16, one ink pixel at row 5, column 10: two lines per band, the empty line of
        // a band adds its full length 16.
        PeripheralCase{"TwoLinesPerBand", OnePixel(16, 5, 10),
                       Concat({{32, 32, 26, 32, 32, 32, 32, 32},
                               {32, 32, 32, 32, 32, 26, 32, 32},
                               {32, 32, 21, 32, 32, 32, 32, 32},
                               {32, 32, 32, 32, 32, 21, 32, 32}}),
                       Concat({{0, 0, 5, 0, 0, 0, 0, 0},
                               {0, 0, 0, 0, 0, 5, 0, 0},
                               {0, 0, 10, 0, 0, 0, 0, 0},
                               {0, 0, 0, 0, 0, 10, 0, 0}})}),
    [](const ::testing::TestParamInfo<PeripheralCase>& info) { return info.param.testName; });

// ---- Stroke positions --------------------------------------------------------------------

TEST(StrokePositions, WeightedRunCentresFromBothEndsOfEveryLine) {
    // Row 0: runs at 1 and at 3..4 (equal weights, centre 3.5); reversed, runs at 0..1 (0.5)
    // and 3. Row 1 has none: 4 (= 5 - 1) four times. Columns have length 2, so a missing
    // run gives 1.
    const TplMatrix image = Picture({".#.++", "....."});
    // Each line gets four values: two run centres from its start, then two from its reversed end.
    // A missing run gives the line length minus 1.
    const TplMatrix feature = CStrokePosFeatureExtractorImp().Extract(image);
    ASSERT_EQ(feature.Type(), kTplFloat32);
    ASSERT_EQ(feature.Rows(), 1);
    // The rows come first (rows 0 and 1), then columns 0..4. Columns 1, 3 and 4 have ink at the
    // top only, so their reversed centre is 1 and their second runs are missing.
    EXPECT_EQ(Values(feature), (std::vector<double>{1, 3.5, 0.5, 3,  //
                                                    4, 4,   4,   4,  //
                                                    1, 1,   1,   1,  //
                                                    0, 1,   1,   1,  //
                                                    1, 1,   1,   1,  //
                                                    0, 1,   1,   1,  //
                                                    0, 1,   1,   1}));
}

// ---- Cross lines -------------------------------------------------------------------------

TEST(CrossLines, PixelsOnRunsOfThreeCountPerZoneAndOrientation) {
    // A horizontal run of 3 in row 1, a vertical run of only 2 in column 7, a falling
    // diagonal (3,0)..(5,2) and a rising one (7,3)..(5,5); zones are single pixels here.
    const TplMatrix image = Picture({".......#", "###....#", "........", "#.......", ".#......",
                                     "..#..#..", "....#...", "...#...."});
    // The flat data is read as four blocks of 64 zones: horizontal, vertical, falling and rising.
    // With an 8 x 8 image, zone r * 8 + c is a single pixel.
    const TplMatrix feature = CreateFeatureExtractor("CrossLine")->Extract(image);
    ASSERT_EQ(feature.Type(), kTplInt32);
    ASSERT_EQ(feature.Rows(), 64);
    ASSERT_EQ(feature.Cols(), 4);
    // The vertical run in column 7 is only 2 long, so block 64..127 stays all zero. Falling pixels
    // (3,0), (4,1), (5,2) are zones 24, 33, 42; rising (7,3), (6,4), (5,5) are 59, 52, 45.
    std::vector<int> expected(256, 0);
    for (const int zone : {8, 9, 10})
        expected[zone] = 1;
    for (const int zone : {24, 33, 42})
        expected[128 + zone] = 1;
    for (const int zone : {59, 52, 45})
        expected[192 + zone] = 1;
    EXPECT_EQ(std::vector<int>(feature.I32(), feature.I32() + 256), expected);
}

TEST(CrossLines, MissingImageIsNamedOnStandardOutput) {
    ::testing::internal::CaptureStdout();
    // A default TplMatrix is not valid. The extractor prints the message and returns another
    // invalid matrix.
    const TplMatrix feature = CCrossLineFeatureExtractor(1, 3).Extract(TplMatrix());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Input parameter pCharacter is null.\n");
    EXPECT_FALSE(feature.Valid());
    // An image of another element type is there: no message, no marks.
    ::testing::internal::CaptureStdout();
    const TplMatrix floats = CCrossLineFeatureExtractor(1, 3).Extract(TplMatrix(kTplFloat32, 8, 8));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // The count is asserted first so that the read of 256 ints stays inside the result.
    ASSERT_EQ(floats.Count(), 256u);
    EXPECT_EQ(std::count(floats.I32(), floats.I32() + 256, 0), 256);
}

// ---- Skeletons and stroke-direction planes -----------------------------------------------

TEST(Skeletons, ThickBarThinsToOneCentralPixelPerColumn) {
    cv::Mat ink = cv::Mat::zeros(64, 64, CV_8UC1);
    // The bar covers rows 28..35 and columns 8..55. Skeleton pixels are marked 1 and must lie
    // inside the ink.
    ink(cv::Rect(8, 28, 48, 8)).setTo(200);
    const TplMatrix skeleton = CImageProcessor().Skeleton(FromMat(ink));
    for (int c = 0; c < 64; ++c) {
        int count = 0;
        for (int r = 0; r < 64; ++r) {
            if (Pixel(skeleton, r, c) == 0)
                continue;
            ++count;
            EXPECT_NE(ink.at<std::uint8_t>(r, c), 0) << r << "," << c;
            EXPECT_EQ(Pixel(skeleton, r, c), 1);
        }
        // Only columns at least 8 away from the bar's ends must thin to exactly one pixel.
        if (c >= 16 && c < 48) {
            EXPECT_EQ(count, 1) << c;
        }
    }
}

TEST(Skeletons, StaircaseCornersGoAndLeaveAnEightConnectedLine) {
    // Thinning keeps this one-pixel line with two 4-connected steps; the steps' corners go.
    const TplMatrix skeleton = CImageProcessor().Skeleton(
        Picture({"..........", ".####.....", "....##....", ".....####.", ".........."}));
    const TplMatrix expected =
        Picture({"..........", ".###......", "....#.....", ".....####.", ".........."});
    for (int r = 0; r < expected.Rows(); ++r) {
        for (int c = 0; c < expected.Cols(); ++c)
            EXPECT_EQ(Pixel(skeleton, r, c) != 0, Pixel(expected, r, c) != 0) << r << "," << c;
    }
}

struct PlaneCase {
    std::string testName;
    // Draws the stroke into a zeroed 64 x 64 image. The plane is the one of four feature rows that
    // should collect all counts.
    std::function<void(cv::Mat&)> draw;
    int plane;  // horizontal, vertical, falling, rising
};

class StrokePlanes : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(StrokePlanes, EverySkeletonPixelCountsInTheStrokesPlane) {
    const PlaneCase& c = GetParam();
    cv::Mat ink = cv::Mat::zeros(64, 64, CV_8UC1);
    c.draw(ink);
    const TplMatrix image = FromMat(ink);
    const TplMatrix feature = CreateFeatureExtractor("CCF")->Extract(image);
    ASSERT_EQ(feature.Type(), kTplInt32);
    ASSERT_EQ(feature.Rows(), 4);
    ASSERT_EQ(feature.Cols(), 64);
    // The skeleton is rebuilt here so its pixel count can be the expected total. Its pixels are 1,
    // so summing them counts them.
    const TplMatrix skeleton = CImageProcessor().Skeleton(image);
    int skeletonPixels = 0;
    for (std::size_t i = 0; i < skeleton.Count(); ++i)
        skeletonPixels += skeleton.U8()[i];
    // The stroke must thin to more than 20 pixels, so the test cannot pass on an almost empty
    // skeleton where every sum is zero.
    ASSERT_GT(skeletonPixels, 20);
    for (int plane = 0; plane < 4; ++plane) {
        int sum = 0;
        for (int zone = 0; zone < 64; ++zone)
            sum += feature.I32()[plane * 64 + zone];
        // Every skeleton pixel must land in the stroke's plane, and the other three planes must
        // stay empty.
        EXPECT_EQ(sum, plane == c.plane ? skeletonPixels : 0) << plane;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, StrokePlanes,
    ::testing::Values(
        PlaneCase{"ThickHorizontal", [](cv::Mat& m) { m(cv::Rect(8, 28, 48, 8)).setTo(200); }, 0},
        PlaneCase{"ThickVertical", [](cv::Mat& m) { m(cv::Rect(28, 8, 8, 48)).setTo(200); }, 1},
        PlaneCase{"FallingDiagonal",
                  [](cv::Mat& m) {
                      // A one-pixel diagonal of 44 pixels from (10,10) to (53,53).
                      for (int i = 10; i < 54; ++i)
                          m.at<std::uint8_t>(i, i) = 200;
                  },
                  2},
        PlaneCase{"RisingDiagonal",
                  [](cv::Mat& m) {
                      // Mirroring the column with 63 - i makes the diagonal rise from bottom left
                      // to top right.
                      for (int i = 10; i < 54; ++i)
                          m.at<std::uint8_t>(i, 63 - i) = 200;
                  },
                  3}),
    [](const ::testing::TestParamInfo<PlaneCase>& info) { return info.param.testName; });

TEST(StrokePlanes, CrossingCountsInBothPlanes) {
    // At the crossing of two one-pixel strokes both runs are equally long.
    cv::Mat ink = cv::Mat::zeros(64, 64, CV_8UC1);
    // Row 32 and column 32, both spanning 10..53, meet at pixel (32,32).
    ink.row(32).colRange(10, 54).setTo(200);
    ink.col(32).rowRange(10, 54).setTo(200);
    // The lowercase name shows the factory ignores case.
    const TplMatrix feature = CreateFeatureExtractor("ccf")->Extract(FromMat(ink));
    // Zones are 8 x 8 pixels on a 64-pixel image, so pixel (32,32) falls in zone row 4, column 4.
    const int zone = 4 * 8 + 4;
    EXPECT_GT(feature.I32()[0 * 64 + zone], 0);
    EXPECT_GT(feature.I32()[1 * 64 + zone], 0);
    int diagonal = 0;
    // Indices 128..255 are the two diagonal planes, which straight strokes must leave empty.
    for (int i = 128; i < 256; ++i)
        diagonal += feature.I32()[i];
    EXPECT_EQ(diagonal, 0);
}

// ---- Gabor features ----------------------------------------------------------------------

struct GaborNameCase {
    std::string testName;
    std::string name;
    // The wavelengths parsed from the name, or nullopt when the name is refused.
    std::optional<std::vector<int>> wavelengths;
    // The magnitude layout is 4 orientations times 64 zones per wavelength: 256 for one
    // wavelength, 768 for three. The signed layout is always 1536, which is 24 blocks of 64.
    int magnitudeColumns;  // 0: no extractor
    int signedColumns;     // 0: no extractor
};

class GaborNames : public ::testing::TestWithParam<GaborNameCase> {};

TEST_P(GaborNames, WavelengthsAndLayoutFromTheName) {
    const GaborNameCase& c = GetParam();
    EXPECT_EQ(GaborWavelengths(c.name), c.wavelengths);
    // A 16 x 16 image with a vertical stripe in columns 4..7.
    const TplMatrix image = Picture(std::vector<std::string>(16, "....####........"));
    for (const auto& [prefix, columns] :
         {std::pair{"GAB", c.magnitudeColumns}, std::pair{"GBF", c.signedColumns}}) {
        // This swaps the first three characters and keeps the rest, so "GABx:2:2:4" also yields
        // "GBFx:2:2:4".
        const auto extractor = CreateFeatureExtractor(prefix + c.name.substr(3));
        // An extractor must exist exactly when a column count is given. The signed family refuses
        // more than three wavelengths, giving 0 for that case.
        ASSERT_EQ(extractor != nullptr, columns != 0) << prefix;
        if (!extractor)
            continue;
        const TplMatrix feature = extractor->Extract(image);
        EXPECT_EQ(feature.Type(), kTplFloat32);
        EXPECT_EQ(feature.Rows(), 1);
        EXPECT_EQ(feature.Cols(), columns) << prefix;
    }
}

using Wavelengths = std::vector<int>;
// The suffix reads first:step:last inclusive, stopping below last when the step overshoots: 3, 7,
// 11, then 15 > 12. Text before the first colon is ignored. A bare prefix or one trailing
// character gives 4, 6, 8.
INSTANTIATE_TEST_SUITE_P(
    Names, GaborNames,
    ::testing::Values(
        GaborNameCase{"ShortNameDefaults", "GAB", Wavelengths{4, 6, 8}, 768, 1536},
        GaborNameCase{"FourCharactersDefault", "gab:", Wavelengths{4, 6, 8}, 768, 1536},
        GaborNameCase{"Explicit", "GAB:4:2:8", Wavelengths{4, 6, 8}, 768, 1536},
        GaborNameCase{"StepPastLast", "GAB:3:4:12", Wavelengths{3, 7, 11}, 768, 1536},
        GaborNameCase{"OneWavelength", "GAB:5:1:5", Wavelengths{5}, 256, 1536},
        GaborNameCase{"FourWavelengthsTooManyForSigned", "GAB:6:1:9", Wavelengths{6, 7, 8, 9}, 1024,
                      0},
        GaborNameCase{"TextAfterFirstColon", "GABx:2:2:4", Wavelengths{2, 4}, 512, 1536},
        GaborNameCase{"LastBelowFirst", "GAB:8:2:4", std::nullopt, 0, 0},
        GaborNameCase{"ZeroStep", "GAB:4:0:8", std::nullopt, 0, 0},
        GaborNameCase{"TwoNumbers", "GAB:4:2", std::nullopt, 0, 0},
        GaborNameCase{"TrailingText", "GAB:4:2:8x", std::nullopt, 0, 0},
        GaborNameCase{"NegativeNumber", "GAB:-4:2:8", std::nullopt, 0, 0},
        GaborNameCase{"LongNameWithoutParameters", "GABOR", std::nullopt, 0, 0},
        GaborNameCase{"AbsurdWavelength", "GAB:4:2:100000", std::nullopt, 0, 0}),
    [](const ::testing::TestParamInfo<GaborNameCase>& info) { return info.param.testName; });

// Sums the 64 zones of one block from the flat float data, so a block index picks an orientation
// and wavelength pair.
float ZoneSum(const TplMatrix& feature, int block) {
    float sum = 0;
    for (int zone = 0; zone < 64; ++zone)
        sum += feature.F32()[block * 64 + zone];
    return sum;
}

TEST(GaborFeatures, UniformAreaGivesNoResponseAwayFromTheBorder) {
    // A constant image makes every pixel 100.
    cv::Mat ink(64, 64, CV_8UC1, cv::Scalar(100));
    const TplMatrix image = FromMat(ink);
    const TplMatrix magnitude = CreateFeatureExtractor("GAB")->Extract(image);
    const TplMatrix split = CreateFeatureExtractor("GBF")->Extract(image);
    // Zone rows and columns 2..5 cover pixels 16..47, far enough from the image border for the
    // filters to see only the constant area.
    for (int zr = 2; zr < 6; ++zr) {
        for (int zc = 2; zc < 6; ++zc) {
            for (int block = 0; block < 12; ++block)
                EXPECT_NEAR(magnitude.F32()[block * 64 + zr * 8 + zc], 0.0f, 0.05f) << block;
            for (int block = 0; block < 24; ++block)
                EXPECT_NEAR(split.F32()[block * 64 + zr * 8 + zc], 0.0f, 0.05f) << block;
        }
    }
    // The border, where the ink meets the background around the image, does respond.
    EXPECT_GT(magnitude.F32()[3 * 8 + 0], 100.0f);
}

TEST(GaborFeatures, VerticalStrokeRespondsAcrossItsWidth) {
    // The carrier at 0 degrees runs along the columns: it meets a vertical stroke across.
    cv::Mat ink = cv::Mat::zeros(64, 64, CV_8UC1);
    // The stroke covers columns 30..33 and rows 8..55.
    ink(cv::Rect(30, 8, 4, 48)).setTo(200);
    const TplMatrix magnitude = CreateFeatureExtractor("GAB")->Extract(FromMat(ink));
    for (int lambda = 0; lambda < 3; ++lambda) {
        // The block is orientation * 3 + wavelength. Orientation 0 must outweigh orientation 2
        // more than threefold at each default wavelength.
        const float across = ZoneSum(magnitude, 0 * 3 + lambda);
        const float along = ZoneSum(magnitude, 2 * 3 + lambda);
        EXPECT_GT(across, 3.0f * along) << lambda;
    }
    // One wavelength fills 8 blocks (4 orientations, positive and negative); the rest of the
    // room stays 0.
    const TplMatrix split = CreateFeatureExtractor("GBF:4:4:4")->Extract(FromMat(ink));
    EXPECT_GT(ZoneSum(split, 0), 0.0f);
    EXPECT_GT(ZoneSum(split, 1), 0.0f);
    for (int block = 8; block < 24; ++block)
        EXPECT_EQ(ZoneSum(split, block), 0.0f) << block;
}

// ---- Factories ---------------------------------------------------------------------------

struct FamilyCase {
    std::string testName;
    std::string name;
    // The dynamic type the factory must return, or nullopt when the name must be refused.
    std::optional<std::type_index> extractor;  // none: no extractor
};

class FeatureExtractorNames : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(FeatureExtractorNames, CreateTheNamedFamilyMember) {
    const FamilyCase& c = GetParam();
    const auto extractor = CreateFeatureExtractor(c.name);
    ASSERT_EQ(extractor != nullptr, c.extractor.has_value());
    if (extractor) {
        // This compares the object's dynamic type, so a factory returning another member of the
        // family fails here.
        EXPECT_EQ(std::type_index(typeid(*extractor)), *c.extractor);
    }
}

// Names may carry suffixes, as in "hvh0", "CCF_3" and "strokepos2", and case does not matter.
// "CrossLine2" is refused, and "StrokePo" is one character short of the nine needed.
INSTANTIATE_TEST_SUITE_P(
    Names, FeatureExtractorNames,
    ::testing::Values(
        FamilyCase{"Histograms", "hvh0", typeid(CHVHistogramsFeatureExtractorImp)},
        FamilyCase{"StrokeDirections", "CCF_3", typeid(CCICLPFFeatureExtractorImp)},
        FamilyCase{"Peripheral", "ppf", typeid(CPeripheralFeatureExtractorImp)},
        FamilyCase{"GaborSigned", "GBF:4:2:8", typeid(CGaborBFeatureExtractorImp)},
        FamilyCase{"StrokePositions", "strokepos2", typeid(CStrokePosFeatureExtractorImp)},
        FamilyCase{"CrossLineAnyCase", "CROSSLINE", typeid(CCrossLineFeatureExtractor)},
        FamilyCase{"CrossLineOnlyWhole", "CrossLine2", std::nullopt},
        FamilyCase{"StrokePosNeedsAllNine", "StrokePo", std::nullopt},
        FamilyCase{"GaborMagnitude", "Gab", typeid(CGaborMagFeatureExtractorImp)},
        FamilyCase{"Gradient", "GRA", typeid(CGradientFeatureExtractorImp)}),
    [](const ::testing::TestParamInfo<FamilyCase>& info) { return info.param.testName; });

TEST(NormalizerNames, MomentNormalizersByTheirFirstTwoCharacters) {
    // Only the first two characters decide, so "bi_moment" picks the bi-moment normalizer and a
    // lone "B" gives none.
    EXPECT_EQ(std::type_index(typeid(*CreateNormalizer("bi_moment"))),
              std::type_index(typeid(CBiMomentNormalizerImp)));
    EXPECT_EQ(std::type_index(typeid(*CreateNormalizer("B2"))),
              std::type_index(typeid(CB2MomentNormalizerImp)));
    EXPECT_EQ(CreateNormalizer("B"), nullptr);
}

// ---- Templates naming them ---------------------------------------------------------------

struct FamilyTemplateCase {
    std::string testName;
    // The normalizer, extractor and distance names the template is written with; the distance is
    // L2 or City here.
    ocr::testing::TemplateNames names;
};

class TemplatesNamingTheFamily : public ::testing::TestWithParam<FamilyTemplateCase> {};

TEST_P(TemplatesNamingTheFamily, LoadAndRecognizeADrawnCharacter) {
    using ocr::testing::Shape;
    // The file is named after the case, so instances of this test never share a template path.
    const std::filesystem::path path = ocr::testing::ProcessTempPath(GetParam().testName + ".tpl");
    ocr::testing::WriteShapeTemplate(path, "NEW:MQDF",
                                     {{"HB", Shape::HorizontalBar},
                                      {"VB", Shape::VerticalBar},
                                      {"CR", Shape::Cross},
                                      {"BX", Shape::Box}},
                                     1.0, GetParam().names);
    OcrClassifierHandle handle;
    // Loading must accept every normalizer and extractor name this file covers.
    ASSERT_TRUE(handle.LoadTemplate(path.string()));
    // Drawn larger than the classes were made, inside a wider picture.
    const std::pair<Shape, std::string> shapes[] = {{Shape::HorizontalBar, "HB"},
                                                    {Shape::VerticalBar, "VB"},
                                                    {Shape::Cross, "CR"},
                                                    {Shape::Box, "BX"}};
    for (const auto& [shape, code] : shapes) {
        cv::Mat picture = cv::Mat::zeros(60, 70, CV_8UC1);
        // The 52 x 52 shape sits at column 9, row 4. It ends at column 61 of 70 and row 56 of 60,
        // so it fits with margins.
        ocr::testing::ShapeInk(shape, 52).copyTo(picture(cv::Rect(9, 4, 52, 52)));
        // Zero-initialized, so two code characters still leave a terminating zero for the
        // std::string comparison.
        char codes[3] = {};
        // Starting at -1 means a distance that Recognize never wrote fails the check below.
        double distance = -1;
        ASSERT_TRUE(
            handle.Recognize(picture.data, picture.cols, picture.rows, codes, 1, &distance));
        EXPECT_EQ(std::string(codes), code);
        EXPECT_GE(distance, 0.0);
    }
    // The template file is removed only when no assertion above has ended the test early.
    std::filesystem::remove(path);
}

// Each case pairs one normalizer with one of the extractors tested above and a distance name.
INSTANTIATE_TEST_SUITE_P(
    Families, TemplatesNamingTheFamily,
    ::testing::Values(FamilyTemplateCase{"AspectMomentPeripheral", {"B2", "PPF", "L2"}},
                      FamilyTemplateCase{"BiMomentStrokeDirections", {"BI", "CCF", "City"}},
                      FamilyTemplateCase{"LinearCrossLines", {"LN", "CrossLine", "L2"}},
                      FamilyTemplateCase{"BiMomentGabor", {"BI", "GAB", "L2"}}),
    [](const ::testing::TestParamInfo<FamilyTemplateCase>& info) { return info.param.testName; });

}  // namespace
}  // namespace lumigrab::ocr
