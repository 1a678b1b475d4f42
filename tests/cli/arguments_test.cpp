/*
 * Checks the option parser against a fixed table of three options: long, short and --name=value
 * forms mixed with positionals, repeated options, the "--" terminator and the exact error texts.
 * It also checks ParseInteger, ParseNumber and ParseIntegerList, which accept only whole text
 * inside the given bounds.
 */
#include "cli/Arguments.h"

#include <gtest/gtest.h>

#include <array>

namespace lumigrab::cli {
namespace {

// As the tests use them, out takes a value and has the short form -o, shadow is a flag, and dpi
// takes a value and has no short form.
constexpr std::array kOptions = {
    OptionSpec{"out", 'o', true},
    OptionSpec{"shadow", 0, false},
    OptionSpec{"dpi", 0, true},
};

std::optional<ParsedArguments> Parse(const std::vector<std::string>& args, std::string& error) {
    return ParseArguments(args, kOptions, error);
}

TEST(ArgumentsTest, OptionsInEveryFormAmongPositionals) {
    std::string error;
    // out is given twice: Value returns the last one, "dir2", and Values returns both in order.
    const auto parsed = Parse(
        {"a.jpg", "--out", "dir1", "--shadow", "-o", "dir2", "b.jpg", "--dpi=300,200"}, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->Positional(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_TRUE(parsed->Has("shadow"));
    EXPECT_FALSE(parsed->Has("missing"));
    EXPECT_EQ(parsed->Value("out"), "dir2");
    EXPECT_EQ(parsed->Values("out"), (std::vector<std::string>{"dir1", "dir2"}));
    EXPECT_EQ(parsed->Value("dpi"), "300,200");
}

TEST(ArgumentsTest, DoubleDashEndsOptionsAndDashIsPositional) {
    std::string error;
    // A lone "-" is positional, and after "--" even words that look like options are positional.
    const auto parsed = Parse({"-", "--", "--shadow", "-o"}, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->Positional(), (std::vector<std::string>{"-", "--shadow", "-o"}));
    EXPECT_FALSE(parsed->Has("shadow"));
}

TEST(ArgumentsTest, ValueMayStartWithDash) {
    std::string error;
    // An option that takes a value consumes the next argument, whatever that argument starts with.
    const auto parsed = Parse({"--out", "-weird-name"}, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->Value("out"), "-weird-name");
}

struct BadCase {
    const char* name;
    std::vector<std::string> args;
    const char* error;
};

class ArgumentsErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(ArgumentsErrorTest, NamesTheProblem) {
    std::string error;
    EXPECT_FALSE(Parse(GetParam().args, error));
    EXPECT_EQ(error, GetParam().error);
}

// -oo is one unknown option, not two -o; a flag given with =value is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentsErrorTest,
    ::testing::Values(BadCase{"UnknownLongOption", {"--colour"}, "unknown option '--colour'"},
                      BadCase{"UnknownShortOption", {"-x"}, "unknown option '-x'"},
                      BadCase{"RepeatedShortOption", {"-oo"}, "unknown option '-oo'"},
                      BadCase{"ValueMissing", {"a", "--out"}, "option '--out' needs a value"},
                      BadCase{"ValueOnFlag", {"--shadow=yes"}, "option '--shadow' takes no value"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArgumentsTest, IntegerMustBeWholeTextWithinRange) {
    // A leading space, trailing letters, empty text and values past the bounds all fail, including
    // 99999999999, which does not fit an int.
    EXPECT_EQ(ParseInteger("80", 0, 100), 80);
    EXPECT_EQ(ParseInteger("-5", -10, 10), -5);
    EXPECT_EQ(ParseInteger("101", 0, 100), std::nullopt);
    EXPECT_EQ(ParseInteger("8x", 0, 100), std::nullopt);
    EXPECT_EQ(ParseInteger("", 0, 100), std::nullopt);
    EXPECT_EQ(ParseInteger(" 8", 0, 100), std::nullopt);
    EXPECT_EQ(ParseInteger("99999999999", 0, 100), std::nullopt);
}

TEST(ArgumentsTest, NumberMustBeWholeFiniteTextWithinRange) {
    EXPECT_EQ(ParseNumber("2.5", 0, 10), 2.5);
    EXPECT_EQ(ParseNumber("10.5", 0, 10), std::nullopt);
    // nan and 1e400, which overflows a double, are refused; so is text with a trailing unit.
    EXPECT_EQ(ParseNumber("nan", 0, 10), std::nullopt);
    EXPECT_EQ(ParseNumber("1e400", 0, 1e300), std::nullopt);
    EXPECT_EQ(ParseNumber("2.5mm", 0, 10), std::nullopt);
}

TEST(ArgumentsTest, IntegerListTakesEveryItem) {
    EXPECT_EQ(ParseIntegerList("10,20,300,400", 0, 10000), (std::vector<int>{10, 20, 300, 400}));
    EXPECT_EQ(ParseIntegerList("300", 1, 10000), (std::vector<int>{300}));
    // An empty item anywhere, including after a trailing comma, or any single item out of range
    // fails the whole list.
    EXPECT_EQ(ParseIntegerList("10,,20", 0, 100), std::nullopt);
    EXPECT_EQ(ParseIntegerList("10,20,", 0, 100), std::nullopt);
    EXPECT_EQ(ParseIntegerList("10,200", 0, 100), std::nullopt);
}

}  // namespace
}  // namespace lumigrab::cli
