// One command of lumigrab-cli and what every command gets from the program.
//
// To add a command: write <Name>Command.cpp defining `const Command k<Name>Command` with its
// name, summary, help text and run function (see SettingsCommand.cpp), and add its
// declaration and table entry in CommandTable.cpp.
// The program takes care of the global options, of "--help" among the command's arguments
// and of unknown commands.
#pragma once

#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace lumigrab::cli {

// Exit statuses that scripts rely on.
enum ExitStatus : int {
    kExitSuccess = 0,     // all done
    kExitSomeFailed = 1,  // some inputs failed, each named on standard error with the reason
    kExitUsageError = 2,  // the command line was wrong; nothing was done
};

struct Command;

struct CommandContext {
    // From --config; empty for the default location of Sys.ini.
    std::filesystem::path configFile;
    std::ostream& out;
    std::ostream& err;
    // The command that runs.
    const Command* command = nullptr;
};

struct Command {
    std::string_view name;
    // One line for the program's command list.
    std::string_view summary;
    // Shown by "lumigrab-cli NAME --help": the synopsis line(s) after "Usage: lumigrab-cli",
    // a blank line, then the description of the arguments and options.
    std::string_view help;
    // Runs with the arguments after the command name; returns an ExitStatus.
    int (*run)(CommandContext& context, std::span<const std::string> args);
};

// Reports a usage error of the running command on standard error and returns
// kExitUsageError.
int UsageError(CommandContext& context, std::string_view message);
// Names a failed input (a file, a camera, the settings file) and why it failed on standard
// error, in the form "lumigrab-cli: INPUT: REASON".
void ReportFailure(CommandContext& context, std::string_view input, std::string_view reason);

}  // namespace lumigrab::cli
