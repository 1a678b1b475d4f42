// CRandomEx: ranges, decimals, character classes, strings, and the exported extras.
#include "util/RandomEx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>

namespace lumigrab {
namespace {

// Enough draws that missing one of ten values has a probability below 1e-40.
constexpr int kDraws = 1000;

// Both bounds are inclusive, so equal bounds form a one-value range. The return is 0 on success
// and 1 on rejection.
TEST(MakeRandomIntNumber, EqualBoundsGiveThatValue) {
    int out = -1;
    EXPECT_EQ(CRandomEx::MakeRandomIntNumber(5, 5, out, 0), 0);
    EXPECT_EQ(out, 5);
}

// A negative minimum is refused even though the range 3 > -1 is in order, and so are reversed
// bounds. On rejection the output keeps 77.
TEST(MakeRandomIntNumber, RejectsNegativeMinimumAndReversedBounds) {
    int out = 77;
    EXPECT_EQ(CRandomEx::MakeRandomIntNumber(-1, 3, out, 0), 1);
    EXPECT_EQ(CRandomEx::MakeRandomIntNumber(4, 3, out, 0), 1);
    EXPECT_EQ(out, 77);
}

// The range 10..19 has ten values. After 1000 draws every one of them must have appeared.
TEST(MakeRandomIntNumber, StaysInRangeAndReachesEveryValue) {
    std::set<int> seen;
    for (int i = 0; i < kDraws; ++i) {
        int out = -1;
        ASSERT_EQ(CRandomEx::MakeRandomIntNumber(10, 19, out, 3), 0);
        ASSERT_GE(out, 10);
        ASSERT_LE(out, 19);
        seen.insert(out);
    }
    EXPECT_EQ(seen.size(), 10u);
}

// If only 15-bit random values were used, no result could exceed 32767. More than 90 distinct
// values in 100 calls with the same fourth argument shows that repeated calls do not return the
// same value.
TEST(MakeRandomIntNumber, WideRangesAreNotLimitedTo15BitDraws) {
    int largest = 0;
    std::set<int> seen;
    for (int i = 0; i < 100; ++i) {
        int out = -1;
        ASSERT_EQ(CRandomEx::MakeRandomIntNumber(0, INT_MAX, out, 11), 0);
        largest = std::max(largest, out);
        seen.insert(out);
    }
    EXPECT_GT(largest, 32767);
    // The same seed in quick succession still gives different values.
    EXPECT_GT(seen.size(), 90u);
}

// out * 100, rounded and divided back, equals out only when out has at most two decimals.
TEST(MakeRandomDoubleNumber, TwoDecimalsBetweenHalfAndOneAndAHalf) {
    for (int i = 0; i < kDraws; ++i) {
        double out = -1;
        ASSERT_EQ(CRandomEx::MakeRandomDoubleNumber(2, out, 0.5, 1.5, 9), 0);
        ASSERT_GE(out, 0.5);
        ASSERT_LE(out, 1.5);
        EXPECT_EQ(out, std::round(out * 100) / 100) << out;
    }
}

// A largest value above 0.01 shows that ten-decimal draws spread over [0, 1] and do not stay near
// zero.
TEST(MakeRandomDoubleNumber, TenDecimalsUseTheWholeRange) {
    double largest = 0;
    for (int i = 0; i < 100; ++i) {
        double out = -1;
        ASSERT_EQ(CRandomEx::MakeRandomDoubleNumber(10, out, 0.0, 1.0, 5), 0);
        ASSERT_GE(out, 0.0);
        ASSERT_LE(out, 1.0);
        EXPECT_EQ(out, std::round(out * 1e10) / 1e10) << out;
        largest = std::max(largest, out);
    }
    EXPECT_GT(largest, 0.01);
}

// The upper bound times 10^decimals must fit in a signed 64-bit integer, whose limit is about
// 9.22e18. 900000001 * 1e10 = 9.00000001e18 fits; 2147483647 * 1e9 ≈ 2.1e18 fits as well.
TEST(MakeRandomDoubleNumber, TenDecimalsWithLargeBoundsFitIn64Bits) {
    double out = -1;
    ASSERT_EQ(CRandomEx::MakeRandomDoubleNumber(10, out, 900000000.0, 900000001.0, 1), 0);
    EXPECT_GE(out, 900000000.0);
    EXPECT_LE(out, 900000001.0);
    // 2147483647 * 10^10 exceeds every 64-bit integer: refused instead of overflowing.
    EXPECT_EQ(CRandomEx::MakeRandomDoubleNumber(10, out, 0.0, 2147483647.0, 1), 1);
    EXPECT_EQ(CRandomEx::MakeRandomDoubleNumber(9, out, 0.0, 2147483647.0, 1), 0);
    EXPECT_LE(out, 2147483647.0);
}

struct RejectedDouble {
    const char* name;
    int decimals;
    double minimum;
    double maximum;
};

void PrintTo(const RejectedDouble& c, std::ostream* os) {
    *os << c.name;
}

class MakeRandomDoubleNumberRejects : public testing::TestWithParam<RejectedDouble> {};

// Each rejected row must return 1 and leave the output at -7.
TEST_P(MakeRandomDoubleNumberRejects, AndLeavesTheOutputAlone) {
    const RejectedDouble& c = GetParam();
    double out = -7;
    EXPECT_EQ(CRandomEx::MakeRandomDoubleNumber(c.decimals, out, c.minimum, c.maximum, 0), 1);
    EXPECT_EQ(out, -7);
}

// The rejected cases are: reversed bounds; decimals outside 0..10; a maximum of 2147483648, one
// above INT_MAX; a negative minimum; and a NaN maximum.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeRandomDoubleNumberRejects,
    testing::Values(RejectedDouble{"Reversed", 2, 2.0, 1.0},
                    RejectedDouble{"NegativeDecimals", -1, 0.0, 1.0},
                    RejectedDouble{"ElevenDecimals", 11, 0.0, 1.0},
                    RejectedDouble{"MaximumAboveInt", 0, 0.0, 2147483648.0},
                    RejectedDouble{"NegativeMinimum", 1, -1.0, 1.0},
                    RejectedDouble{"NotANumber", 1, 0.0, std::numeric_limits<double>::quiet_NaN()}),
    [](const testing::TestParamInfo<RejectedDouble>& info) { return info.param.name; });

// Both bounds are cut down to the given number of decimals before the draw. At 2 decimals,
// 0.291..0.299 becomes 0.29..0.29. At 0 decimals, 0.11..0.19 becomes 0..0, and 0.5..1.5 becomes
// 0..1, so only 0 or 1 can result.
TEST(MakeRandomDoubleNumber, BoundsAreTruncatedToTheDecimals) {
    double out = -1;
    ASSERT_EQ(CRandomEx::MakeRandomDoubleNumber(2, out, 0.291, 0.299, 0), 0);
    EXPECT_EQ(out, 0.29);
    ASSERT_EQ(CRandomEx::MakeRandomDoubleNumber(0, out, 0.11, 0.19, 0), 0);
    EXPECT_EQ(out, 0.0);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(CRandomEx::MakeRandomDoubleNumber(0, out, 0.5, 1.5, 2), 0);
        EXPECT_TRUE(out == 0.0 || out == 1.0) << out;
    }
}

// A plain truncation would turn both bounds into 0.28 and return 0.28, outside the requested
// range.
TEST(MakeRandomDoubleNumber, BoundsThatAreExactDecimalsAreReachable) {
    double out = -1;
    // 0.29 * 100 is 28.999999999999996 in doubles; 0.29 itself must still be allowed.
    ASSERT_EQ(CRandomEx::MakeRandomDoubleNumber(2, out, 0.29, 0.29, 0), 0);
    EXPECT_EQ(out, 0.29);
}

// type is a bit mask of kRandom* classes, and belongs accepts exactly the characters that mask
// allows.
struct CharClassCase {
    const char* name;
    unsigned type;
    std::function<bool(char)> belongs;
};

void PrintTo(const CharClassCase& c, std::ostream* os) {
    *os << c.name;
}

// These are the printable ASCII characters that are neither letters, digits nor space: the four
// runs 33–47, 58–64, 91–96 and 123–126.
bool IsPunctuation(char c) {
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
           (c >= 123 && c <= 126);
}

class MakeRandomChar : public testing::TestWithParam<CharClassCase> {};

// There are 200 draws, each with a different third argument, and every result must fall inside the
// selected classes.
TEST_P(MakeRandomChar, StaysInTheSelectedClasses) {
    const CharClassCase& c = GetParam();
    for (int i = 0; i < 200; ++i) {
        char out = '\0';
        ASSERT_EQ(CRandomEx::MakeRandomChar(c.type, out, static_cast<unsigned>(i)), 0);
        EXPECT_TRUE(c.belongs(out)) << static_cast<int>(out);
    }
}

// Classes combine with bitwise OR; the last row draws from digits and punctuation together.
INSTANTIATE_TEST_SUITE_P(
    Classes, MakeRandomChar,
    testing::Values(
        CharClassCase{"Upper", kRandomUpperCase, [](char c) { return c >= 'A' && c <= 'Z'; }},
        CharClassCase{"Lower", kRandomLowerCase, [](char c) { return c >= 'a' && c <= 'z'; }},
        CharClassCase{"Digits", kRandomDigits, [](char c) { return c >= '0' && c <= '9'; }},
        CharClassCase{"Punctuation", kRandomPunctuation, IsPunctuation},
        CharClassCase{"DigitsOrPunctuation", kRandomDigits | kRandomPunctuation,
                      [](char c) { return (c >= '0' && c <= '9') || IsPunctuation(c); }}),
    [](const testing::TestParamInfo<CharClassCase>& info) { return info.param.name; });

// A zero mask selects no class, so the call returns 1 and leaves the output unchanged.
TEST(MakeRandomCharNoClass, Fails) {
    char out = '#';
    EXPECT_EQ(CRandomEx::MakeRandomChar(0, out, 0), 1);
    EXPECT_EQ(out, '#');
}

// Without repeats each pool character is used at most once. With 20 requested and only 10 digits,
// just the first 10 positions are written and the call still returns 0. No terminator is written
// either, so positions 10..20 keep '#'.
TEST(MakeRandomString, WithoutRepeatsUsesEachDigitOnceAndLeavesTheRest) {
    char buffer[21];
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_EQ(CRandomEx::MakeRandomString(20, kRandomDigits, buffer, false), 0);
    std::string digits(buffer, 10);
    std::sort(digits.begin(), digits.end());
    EXPECT_EQ(digits, "0123456789");
    EXPECT_EQ(std::string(buffer + 10, 11), std::string(11, '#'));
}

// With repeats, all 64 positions are filled from the union of the classes. Position 64 keeps '#',
// so nothing is written past the count.
TEST(MakeRandomString, WithRepeatsFillsEveryPositionFromTheClasses) {
    char16_t buffer[65];
    buffer[64] = u'#';
    ASSERT_EQ(CRandomEx::MakeRandomString(64, kRandomUpperCase | kRandomLowerCase, buffer, true),
              0);
    EXPECT_TRUE(std::all_of(buffer, buffer + 64, [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    }));
    EXPECT_EQ(buffer[64], u'#');
}

// An empty mask fails with repeats, but without repeats it returns 0 and writes nothing. A null
// buffer fails.
TEST(MakeRandomString, WithoutClassesFailsWithRepeatsAndLeavesEveryPositionWithout) {
    char buffer[4] = "###";
    EXPECT_EQ(CRandomEx::MakeRandomString(3, 0, buffer, true), 1);
    EXPECT_STREQ(buffer, "###");
    // Without repeats the empty list is exhausted from the start: nothing is written.
    EXPECT_EQ(CRandomEx::MakeRandomString(3, 0, buffer, false), 0);
    EXPECT_STREQ(buffer, "###");
    // The cast selects the narrow overload.
    EXPECT_EQ(CRandomEx::MakeRandomString(3, kRandomDigits, static_cast<char*>(nullptr), true), 1);
}

// fnRandomEx returns 42, and nRandomEx is a writable global. It is restored afterwards so that
// later tests in the same process see its original value.
TEST(RandomExExports, FunctionAndInteger) {
    EXPECT_EQ(fnRandomEx(), 42);
    const int saved = nRandomEx;
    nRandomEx = 7;
    EXPECT_EQ(nRandomEx, 7);
    nRandomEx = saved;
}

}  // namespace
}  // namespace lumigrab
