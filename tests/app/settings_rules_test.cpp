// The widget-free rules of the settings dialog: size items, the resolution of a chosen size,
// watermark colours and number fields.
#include "app/SettingsRules.h"

#include <gtest/gtest.h>

namespace lumigrab {
namespace {

// Tests the settings rules that need no widgets: size list items written and parsed as
// width*height, the resolution that matches a chosen width, the mapping between watermark list
// items and colours, and integer field checks. The integer cases run from a table against the
// range 1 to 500. The output is seeded with -7 to show that only a valid text writes it.
TEST(SettingsRulesTest, SizeItemsReadAsTheListShowsThem) {
    EXPECT_EQ(SizeItemText({2592, 1944}), "2592*1944");
    const auto size = ParseSizeItem("1600*1200");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 1600);
    EXPECT_EQ(size->height, 1200);
    EXPECT_FALSE(ParseSizeItem(""));
    EXPECT_FALSE(ParseSizeItem("1600x1200"));
    EXPECT_FALSE(ParseSizeItem("*1200"));
}

TEST(SettingsRulesTest, ResolutionOfAChosenWidth) {
    // Resolution scales with width and truncates: 270 * 1600 / 3264 is 132.35, giving 132.
    EXPECT_EQ(ResolutionForWidth(270, 1600, 3264), 132);
    EXPECT_EQ(ResolutionForWidth(270, 3264, 3264), 270);
    // No default width known: nothing to compute from.
    EXPECT_FALSE(ResolutionForWidth(270, 1600, 0));
    // A zero resolution gives no value, and neither does a result too large for an int.
    EXPECT_FALSE(ResolutionForWidth(0, 1600, 3264));
    EXPECT_FALSE(ResolutionForWidth(2147483647, 2147483647, 1));
}

TEST(SettingsRulesTest, WatermarkColoursByListItem) {
    const int colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0};
    for (int item = 0; item < 5; ++item) {
        EXPECT_EQ(WatermarkColourOfItem(item), colours[item]);
        EXPECT_EQ(WatermarkItemOfColour(colours[item]), item);
    }
    // An unknown colour maps to item 0, and an item outside 0 to 4 gives item 0's colour.
    EXPECT_EQ(WatermarkItemOfColour(0x123456), 0);
    EXPECT_EQ(WatermarkColourOfItem(9), 0x0000FF);
}

struct FieldCase {
    const char* name;
    const char* text;
    FieldCheck check;
    int value;
};

class IntegerFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(IntegerFieldTest, CheckedAgainstOneToFiveHundred) {
    int value = -7;
    EXPECT_EQ(CheckIntegerField(GetParam().text, 1, 500, value), GetParam().check);
    EXPECT_EQ(value, GetParam().value);
}

// abc counts as Empty but 12ab as OutOfRange. Surrounding spaces are ignored, and a number too
// large for an int is out of range.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerFieldTest,
    ::testing::Values(FieldCase{"InRange", "300", FieldCheck::Valid, 300},
                      FieldCase{"Bounds", " 500 ", FieldCheck::Valid, 500},
                      FieldCase{"Empty", "", FieldCheck::Empty, -7},
                      FieldCase{"Blank", "   ", FieldCheck::Empty, -7},
                      FieldCase{"Letters", "abc", FieldCheck::Empty, -7},
                      FieldCase{"TrailingLetters", "12ab", FieldCheck::OutOfRange, -7},
                      FieldCase{"Zero", "0", FieldCheck::OutOfRange, -7},
                      FieldCase{"Huge", "99999999999999999999999", FieldCheck::OutOfRange, -7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsRulesTest, RangeMessages) {
    EXPECT_EQ(OutOfRangeText(1, 20), "Enter an integer between 1 and 20.");
    EXPECT_STREQ(EmptyIntegerText(), "Enter an integer.");
}

}  // namespace
}  // namespace lumigrab
