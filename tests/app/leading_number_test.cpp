/*
 * Checks LeadingInt and LeadingFloat, which read a number from the start of a text in the manner
 * of atoi and atof and stop at the first character that cannot continue it. Text without a leading
 * number gives 0, and leading blanks and one sign are accepted. Results outside the int or float
 * range are clamped to the nearest limit rather than overflowing. The words inf and nan give 0,
 * and values too small for a double give 0.
 */
#include "app/LeadingNumber.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace lumigrab {
namespace {

constexpr int kMaxInt = std::numeric_limits<int>::max();
constexpr int kMinInt = std::numeric_limits<int>::min();
constexpr float kMaxFloat = std::numeric_limits<float>::max();

struct IntCase {
    const char* name;
    std::string text;
    int expected;
};

class LeadingIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(LeadingIntTest, ReadsLikeAtoiAndClamps) {
    EXPECT_EQ(LeadingInt(GetParam().text), GetParam().expected) << GetParam().text;
}

// BlankAfterSign gives 0 because the sign must be followed directly by a digit. HexPrefix gives 0
// because reading stops at the x after the first 0. The 5000-digit cases show the clamp holds far
// past any fixed-width accumulator, and LeadingZeros shows that leading zeros add nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingIntTest,
    ::testing::Values(IntCase{"Empty", "", 0}, IntCase{"Letters", "abc", 0},
                      IntCase{"Digits", "42", 42}, IntCase{"DigitsThenLetters", "12abc", 12},
                      IntCase{"BlanksThenMinus", " \t-7", -7}, IntCase{"PlusSign", "+5", 5},
                      IntCase{"BlankAfterSign", "- 5", 0}, IntCase{"HexPrefix", "0x10", 0},
                      IntCase{"Decimal", "3.9", 3}, IntCase{"IntMax", "2147483647", kMaxInt},
                      IntCase{"AboveIntMax", "2147483648", kMaxInt},
                      IntCase{"IntMin", "-2147483648", kMinInt},
                      IntCase{"BelowIntMin", "-2147483649", kMinInt},
                      IntCase{"ThousandsOfDigits", std::string(5000, '9'), kMaxInt},
                      IntCase{"ThousandsOfDigitsNegative", "-" + std::string(5000, '9'), kMinInt},
                      IntCase{"LeadingZeros", "000000000000000000000000012", 12}),
    [](const auto& info) { return std::string(info.param.name); });

struct FloatCase {
    const char* name;
    std::string text;
    float expected;
};

class LeadingFloatTest : public ::testing::TestWithParam<FloatCase> {};

// EXPECT_FLOAT_EQ allows a difference of a few units in the last place, so 0.2f from "2E-1" need
// not match bit for bit.
TEST_P(LeadingFloatTest, ReadsLikeAtofAndClamps) {
    EXPECT_FLOAT_EQ(LeadingFloat(GetParam().text), GetParam().expected) << GetParam().text;
}

// A dangling e or e+ leaves the mantissa as read, giving 3.5, and a dot with no digits gives 0.
// HalfAboveDoubleMax equals 5e308, beyond the largest double, so it clamps like 1e400.
// HundredsOfZerosAfterDot is 1e-401 and underflows to 0, while 400 nines clamp to the float
// maximum.
INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingFloatTest,
    ::testing::Values(
        FloatCase{"Empty", "", 0.0f}, FloatCase{"Letters", "abc", 0.0f},
        FloatCase{"NegativeOne", "-1.000000", -1.0f},
        FloatCase{"BlanksSignAndUnit", "  +2.5dpi", 2.5f}, FloatCase{"NoIntegerPart", ".5", 0.5f},
        FloatCase{"NoFraction", "5.", 5.0f}, FloatCase{"Exponent", "1e3", 1000.0f},
        FloatCase{"ExponentWithoutDigits", "3.5e", 3.5f},
        FloatCase{"ExponentSignWithoutDigits", "3.5e+", 3.5f},
        FloatCase{"UpperCaseNegativeExponent", "2E-1", 0.2f}, FloatCase{"LoneDot", ".", 0.0f},
        FloatCase{"NoDigitsAtAll", "-.e5", 0.0f}, FloatCase{"InfinityWord", "inf", 0.0f},
        FloatCase{"NanWord", "nan", 0.0f}, FloatCase{"AboveFloatMax", "1e39", kMaxFloat},
        FloatCase{"BelowFloatMin", "-1e39", -kMaxFloat},
        FloatCase{"AboveDoubleMax", "1e400", kMaxFloat},
        FloatCase{"BelowDoubleMin", "-1e400", -kMaxFloat},
        FloatCase{"HugeExponent", "1e99999999999999999999", kMaxFloat},
        FloatCase{"HalfAboveDoubleMax", "0.5e309", kMaxFloat},
        FloatCase{"BelowSmallestDouble", "1e-400", 0.0f},
        FloatCase{"HundredsOfZerosAfterDot", "0." + std::string(400, '0') + "1", 0.0f},
        FloatCase{"HundredsOfDigits", std::string(400, '9'), kMaxFloat}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumigrab
