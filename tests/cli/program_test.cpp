/*
 * Runs the built program to check --version and --help, that each command listed by
 * cli::Commands() has help of its own, and that bad command lines exit 2. On those bad lines
 * nothing may reach standard output, and standard error must say why.
 */
#include "cli/CliRunner.h"
#include "cli/CommandTable.h"

#include <gtest/gtest.h>

namespace lumigrab {
namespace {

using testing::RunCli;

TEST(ProgramTest, VersionPrintsProgramAndVersion) {
    const auto result = RunCli({"--version"});
    EXPECT_EQ(result.exitStatus, 0);
    // LUMIGRAB_VERSION is a macro set at build time. The output is the program name, a space, the
    // version and a newline.
    EXPECT_EQ(result.out, std::string("lumigrab-cli ") + LUMIGRAB_VERSION + "\n");
}

TEST(ProgramTest, HelpListsEveryCommand) {
    const auto result = RunCli({"--help"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.out.find("Usage: lumigrab-cli [--config FILE] COMMAND"), std::string::npos);
    // Each registered command must appear in the top-level help as two spaces, its name and one
    // more space.
    for (const cli::Command* command : cli::Commands()) {
        EXPECT_NE(result.out.find("  " + std::string(command->name) + " "), std::string::npos)
            << command->name;
    }
}

TEST(ProgramTest, EveryCommandHasItsOwnHelp) {
    for (const cli::Command* command : cli::Commands()) {
        const std::string name(command->name);
        const auto result = RunCli({name, "--help"});
        EXPECT_EQ(result.exitStatus, 0) << name;
        // rfind at position 0 can only match at the very start, so each command's help must begin
        // with the usage line.
        EXPECT_EQ(result.out.rfind("Usage: lumigrab-cli ", 0), 0u) << name;
        EXPECT_NE(result.out.find(name), std::string::npos) << name;
    }
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class ProgramUsageErrorTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(ProgramUsageErrorTest, ExitsWithTwoAndExplains) {
    const auto result = RunCli(GetParam().args);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

// "--config=" with an empty value counts the same as --config with nothing after it. An unknown
// option before the command is refused before the command runs.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramUsageErrorTest,
    ::testing::Values(UsageCase{"NoCommand", {}, "Usage: lumigrab-cli"},
                      UsageCase{"UnknownCommand", {"frobnicate"}, "unknown command 'frobnicate'"},
                      UsageCase{"UnknownOption", {"--verbose", "settings"}, "unknown option"},
                      UsageCase{"ConfigWithoutFile", {"--config"}, "--config needs a file"},
                      UsageCase{"ConfigEmpty", {"--config=", "settings"}, "--config needs a file"},
                      UsageCase{"SettingsWithArgument",
                                {"settings", "extra"},
                                "lumigrab-cli settings: takes no arguments"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumigrab
