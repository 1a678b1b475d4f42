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
    std::string text;
    int expected;
};

class LeadingIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(LeadingIntTest, ReadsLikeAtoiAndClamps) {
    EXPECT_EQ(LeadingInt(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingIntTest,
    ::testing::Values(IntCase{"", 0}, IntCase{"abc", 0}, IntCase{"42", 42}, IntCase{"12abc", 12},
                      IntCase{" \t-7", -7}, IntCase{"+5", 5}, IntCase{"- 5", 0}, IntCase{"0x10", 0},
                      IntCase{"3.9", 3}, IntCase{"2147483647", kMaxInt},
                      IntCase{"2147483648", kMaxInt}, IntCase{"-2147483648", kMinInt},
                      IntCase{"-2147483649", kMinInt}, IntCase{std::string(5000, '9'), kMaxInt},
                      IntCase{"-" + std::string(5000, '9'), kMinInt},
                      IntCase{"000000000000000000000000012", 12}),
    [](const auto& info) { return "Text" + std::to_string(info.index); });

struct FloatCase {
    std::string text;
    float expected;
};

class LeadingFloatTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(LeadingFloatTest, ReadsLikeAtofAndClamps) {
    EXPECT_FLOAT_EQ(LeadingFloat(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingFloatTest,
    ::testing::Values(FloatCase{"", 0.0f}, FloatCase{"abc", 0.0f}, FloatCase{"-1.000000", -1.0f},
                      FloatCase{"  +2.5dpi", 2.5f}, FloatCase{".5", 0.5f}, FloatCase{"5.", 5.0f},
                      FloatCase{"1e3", 1000.0f}, FloatCase{"3.5e", 3.5f}, FloatCase{"3.5e+", 3.5f},
                      FloatCase{"2E-1", 0.2f}, FloatCase{".", 0.0f}, FloatCase{"-.e5", 0.0f},
                      FloatCase{"inf", 0.0f}, FloatCase{"nan", 0.0f}, FloatCase{"1e39", kMaxFloat},
                      FloatCase{"-1e39", -kMaxFloat}, FloatCase{"1e400", kMaxFloat},
                      FloatCase{"-1e400", -kMaxFloat},
                      FloatCase{"1e99999999999999999999", kMaxFloat},
                      FloatCase{"0.5e309", kMaxFloat}, FloatCase{"1e-400", 0.0f},
                      FloatCase{"0." + std::string(400, '0') + "1", 0.0f},
                      FloatCase{std::string(400, '9'), kMaxFloat}),
    [](const auto& info) { return "Text" + std::to_string(info.index); });

}  // namespace
}  // namespace lumigrab
