// Character normalizer and feature extractor of the OCR template: exact geometry and values.
#include "recognition/FeatureExtractor.h"
#include "recognition/ImageNormalizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace lumigrab::ocr {
namespace {

TplMatrix Filled(int rows, int cols, const std::function<int(int, int)>& value) {
    TplMatrix image(kTplUInt8, rows, cols);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            image.U8()[r * cols + c] = static_cast<std::uint8_t>(value(r, c));
    }
    return image;
}

int Pixel(const TplMatrix& image, int r, int c) {
    return image.U8()[r * image.Cols() + c];
}

float Bin(const TplMatrix& feature, int zoneRow, int zoneCol, int direction) {
    return feature.F32()[(zoneRow * 8 + zoneCol) * 8 + direction];
}

TEST(LinearNormalizer, TallInkIsCentredHorizontallyInItsSquare) {
    // A 10 x 40 block of ink inside a larger empty picture.
    const TplMatrix image = Filled(
        60, 50, [](int r, int c) { return (r >= 7 && r < 47 && c >= 3 && c < 13) ? 90 : 0; });
    const TplMatrix normalized = CLinearNormalizerImp().Normalize(image);
    ASSERT_EQ(normalized.Rows(), 64);
    ASSERT_EQ(normalized.Cols(), 64);
    for (int r = 0; r < 64; ++r) {
        for (int c = 0; c < 32; ++c)
            ASSERT_EQ(Pixel(normalized, r, c), Pixel(normalized, r, 63 - c)) << r << "," << c;
    }
    // The ink spans the middle quarter of the width (10 of 40 columns) and the full height;
    // its blurred rims pull the mean down, so the solid ink ends above 128.
    EXPECT_GT(Pixel(normalized, 32, 32), 128);
    EXPECT_EQ(Pixel(normalized, 0, 32), Pixel(normalized, 32, 32));
    EXPECT_EQ(Pixel(normalized, 63, 32), Pixel(normalized, 32, 32));
    EXPECT_EQ(Pixel(normalized, 32, 20), 0);
    EXPECT_EQ(Pixel(normalized, 32, 43), 0);
}

TEST(LinearNormalizer, WideInkIsCentredVertically) {
    const TplMatrix image = Filled(
        40, 40, [](int r, int c) { return (r >= 30 && r < 38 && c >= 4 && c < 36) ? 200 : 0; });
    const TplMatrix normalized = CLinearNormalizerImp().Normalize(image);
    for (int c = 0; c < 64; ++c) {
        for (int r = 0; r < 32; ++r)
            ASSERT_EQ(Pixel(normalized, r, c), Pixel(normalized, 63 - r, c));
    }
    EXPECT_GT(Pixel(normalized, 32, 0), 0);
    EXPECT_EQ(Pixel(normalized, 32, 0), Pixel(normalized, 32, 63));
    EXPECT_EQ(Pixel(normalized, 10, 32), 0);
}

TEST(LinearNormalizer, BrightnessOfInkAtLeastFiveIsBroughtToMean128) {
    // Two ink levels, 40 and 120, on equal areas: their mean 80 becomes 128.
    const TplMatrix image = Filled(64, 64, [](int, int c) { return c < 32 ? 40 : 120; });
    const TplMatrix normalized = CLinearNormalizerImp().Normalize(image);
    EXPECT_EQ(Pixel(normalized, 30, 5), 64);
    EXPECT_EQ(Pixel(normalized, 30, 60), 192);
}

TEST(GradientFeatures, UniformImageHasGradientsOnlyAlongItsFrame) {
    const TplMatrix image = Filled(64, 64, [](int, int) { return 77; });
    const TplMatrix feature = CGradientFeatureExtractorImp().Extract(image);
    ASSERT_EQ(feature.Type(), kTplFloat32);
    ASSERT_EQ(feature.Rows(), 1);
    ASSERT_EQ(feature.Cols(), 512);
    for (int zr = 1; zr < 7; ++zr) {
        for (int zc = 1; zc < 7; ++zc) {
            for (int d = 0; d < 8; ++d)
                ASSERT_EQ(Bin(feature, zr, zc, d), 0.0f) << zr << zc << d;
        }
    }
    // Brightness rises inwards: rightwards (direction 0) on the left side, downwards
    // (direction 2, rows grow downwards) on the top side.
    EXPECT_GT(Bin(feature, 3, 0, 0), 0.0f);
    EXPECT_EQ(Bin(feature, 3, 0, 4), 0.0f);
    EXPECT_GT(Bin(feature, 0, 3, 2), 0.0f);
    EXPECT_EQ(Bin(feature, 0, 3, 6), 0.0f);
}

TEST(GradientFeatures, VerticalEdgeFillsDirectionZeroOfItsZonesExactly) {
    // Dark left half, bright right half: after normalizing the ink to 200 each interior row
    // has gradient 800 rightwards at the last dark and the first bright column, which the
    // bilinear weights give in full to zone columns 3 and 4; eight rows per zone.
    const TplMatrix image = Filled(64, 64, [](int, int c) { return c < 32 ? 0 : 50; });
    const TplMatrix feature = CGradientFeatureExtractorImp().Extract(image);
    for (int zr = 2; zr < 6; ++zr) {
        EXPECT_FLOAT_EQ(Bin(feature, zr, 3, 0), 6400.0f);
        EXPECT_FLOAT_EQ(Bin(feature, zr, 4, 0), 6400.0f);
        for (int d = 1; d < 8; ++d) {
            EXPECT_EQ(Bin(feature, zr, 3, d), 0.0f);
            EXPECT_EQ(Bin(feature, zr, 4, d), 0.0f);
        }
        EXPECT_EQ(Bin(feature, zr, 2, 0), 0.0f);
    }
}

TEST(GradientFeatures, DiagonalGradientIsSharedBetweenNeighbouringDirections) {
    // Brightness rising to the lower right at 45 degrees lies exactly on direction 1.
    const TplMatrix image = Filled(64, 64, [](int r, int c) { return r + c > 63 ? 100 : 0; });
    const TplMatrix feature = CGradientFeatureExtractorImp().Extract(image);
    EXPECT_GT(Bin(feature, 3, 3, 1), 0.0f);
    EXPECT_NEAR(Bin(feature, 3, 3, 0), 0.0f, 1e-3f);
    EXPECT_NEAR(Bin(feature, 3, 3, 2), 0.0f, 1e-3f);
}

// A brightness ramp rising at an angle between two directions: the interior zones hold its
// gradient in those two directions only, shared as the sines of the angles to the other one.
class GradientRamp : public ::testing::TestWithParam<int> {};

TEST_P(GradientRamp, SharesTheTwoEnclosingDirectionsBySines) {
    const double degrees = GetParam();
    const double angle = degrees * std::numbers::pi / 180.0;
    const TplMatrix image = Filled(64, 64, [&](int r, int c) {
        return static_cast<int>(
            std::lround(128 + 1.9 * ((c - 32) * std::cos(angle) + (r - 32) * std::sin(angle))));
    });
    const TplMatrix feature = CGradientFeatureExtractorImp().Extract(image);
    std::vector<double> bins(8, 0.0);
    for (int zr = 2; zr < 6; ++zr) {
        for (int zc = 2; zc < 6; ++zc) {
            for (int d = 0; d < 8; ++d)
                bins[d] += Bin(feature, zr, zc, d);
        }
    }
    const int k = static_cast<int>(degrees / 45);
    const double below = angle - k * std::numbers::pi / 4;
    const double above = (k + 1) * std::numbers::pi / 4 - angle;
    const double total = bins[k] + bins[(k + 1) % 8];
    EXPECT_NEAR(bins[k] / total, std::sin(above) / (std::sin(above) + std::sin(below)), 0.02);
    for (int d = 0; d < 8; ++d) {
        if (d != k && d != (k + 1) % 8) {
            EXPECT_LT(bins[d], 0.01 * total) << "direction " << d;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, GradientRamp,
                         ::testing::Values(20, 80, 100, 150, 200, 250, 290, 340),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Degrees" + std::to_string(info.param);
                         });

struct FactoryCase {
    std::string testName;
    std::string name;
    bool normalizer;  // else an extractor
    bool created;
};

class OcrFactories : public testing::TestWithParam<FactoryCase> {};

TEST_P(OcrFactories, CreateByName) {
    const FactoryCase& c = GetParam();
    const bool created = c.normalizer ? CreateNormalizer(c.name) != nullptr
                                      : CreateFeatureExtractor(c.name) != nullptr;
    EXPECT_EQ(created, c.created);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OcrFactories,
    testing::Values(FactoryCase{"LinearUpper", "LN", true, true},
                    FactoryCase{"LinearLowerWithSuffix", "ln64", true, true},
                    FactoryCase{"UnknownNormalizer", "XY", true, false},
                    FactoryCase{"EmptyNormalizer", "", true, false},
                    FactoryCase{"GradientWithSuffix", "GRA_8x8x8", false, true},
                    FactoryCase{"GradientLower", "gra", false, true},
                    FactoryCase{"NoneAnyCase", "nOnE", false, true},
                    FactoryCase{"NoneWithSuffix", "None2", false, false},
                    FactoryCase{"UnknownExtractor", "XYZ", false, false}),
    [](const testing::TestParamInfo<FactoryCase>& info) { return info.param.testName; });

TEST(OcrFactories, NoneExtractorCopiesTheImage) {
    const TplMatrix image = Filled(3, 5, [](int r, int c) { return r * 5 + c; });
    const TplMatrix copy = CreateFeatureExtractor("None")->Extract(image);
    ASSERT_EQ(copy.Rows(), 3);
    ASSERT_EQ(copy.Cols(), 5);
    EXPECT_EQ(copy.Type(), kTplUInt8);
    EXPECT_EQ(Pixel(copy, 2, 4), 14);
}

}  // namespace
}  // namespace lumigrab::ocr
