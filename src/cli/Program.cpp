/*
 * Parses the global options that come before the command name, then finds the command and either
 * prints its help or runs it. RunProgram wraps this dispatch with a final check that standard
 * output took everything written to it. The help, usage errors and --version are handled here,
 * never by the commands.
 */
#include "cli/Program.h"

#include "cli/CommandTable.h"

#include <algorithm>

namespace lumigrab::cli {
namespace {

void PrintProgramHelp(std::ostream& out) {
    out << "Usage: lumigrab-cli [--config FILE] COMMAND [OPTIONS] [ARGUMENTS]\n"
           "\n"
           "Document-camera capture and processing without a window.\n"
           "\n"
           "Commands:\n";
    // The widest command name sets the column: with "ocr" and "process", width is 7, and "ocr"
    // gets 7 - 3 + 3 = 7 blanks, so every summary starts 3 columns after the longest name.
    std::size_t width = 0;
    for (const Command* command : Commands())
        width = std::max(width, command->name.size());
    for (const Command* command : Commands()) {
        out << "  " << command->name << std::string(width - command->name.size() + 3, ' ')
            << command->summary << '\n';
    }
    out << "\n"
           "Options:\n"
           "  --config FILE  settings file instead of $XDG_CONFIG_HOME/lumigrab/Sys.ini\n"
           "  --help         this text; 'lumigrab-cli COMMAND --help' for a command\n"
           "  --version      the program's version\n"
           "\n"
           "Exit status: 0 all done, 1 some inputs failed (each named on standard error),\n"
           "2 usage error.\n";
}

// One message line plus a hint, with exit 2.
int ProgramUsageError(std::ostream& err, const std::string& message) {
    err << "lumigrab-cli: " << message << "\n"
        << "Try 'lumigrab-cli --help'.\n";
    return kExitUsageError;
}

// "--help" or "-h" among the command's arguments, before a "--".
bool AsksForHelp(std::span<const std::string> args) {
    // Everything after "--" is an argument, so a "--help" there reaches the command as an ordinary
    // argument.
    const auto end = std::find(args.begin(), args.end(), "--");
    return std::any_of(args.begin(), end,
                       [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

// Results that never reached standard output (a full disk, a closed pipe) are a failure of the
// command, whatever it did besides.
int WithResultsWritten(std::ostream& out, std::ostream& err, int status) {
    // A stream that failed on any earlier write stays in the failed state, so this catches lost
    // output from the whole run, not only from the flush.
    if (out.flush())
        return status;
    err << "lumigrab-cli: standard output: the results could not be written\n";
    // A usage error keeps exit 2; only a success is turned into exit 1.
    return status == kExitSuccess ? kExitSomeFailed : status;
}

int Dispatch(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    // Starts with no settings file and no command; both are filled in below.
    CommandContext context{{}, out, err};
    std::size_t next = 0;
    // Global options are only read before the command name. The first argument without a leading
    // dash is the command, and a lone "-" counts as an unknown option.
    for (; next < args.size() && args[next].starts_with("-"); ++next) {
        const std::string& arg = args[next];
        // Help is printed at once, so options that would fail later in the list are never checked.
        if (arg == "--help" || arg == "-h") {
            PrintProgramHelp(out);
            return kExitSuccess;
        }
        if (arg == "--version") {
            out << "lumigrab-cli " << LUMIGRAB_VERSION << '\n';
            return kExitSuccess;
        }
        // Both "--config FILE" and "--config=FILE" are accepted; a later --config replaces an
        // earlier one.
        if (arg == "--config" || arg.starts_with("--config=")) {
            std::string value;
            if (arg == "--config") {
                if (next + 1 >= args.size())
                    return ProgramUsageError(err, "--config needs a file");
                // The next argument is taken as the file even when it starts with a dash.
                value = args[++next];
            } else {
                value = arg.substr(std::string_view("--config=").size());
            }
            // Catches "--config=" with nothing after the sign, and an empty separate argument.
            if (value.empty())
                return ProgramUsageError(err, "--config needs a file");
            context.configFile = value;
            continue;
        }
        return ProgramUsageError(err, "unknown option '" + arg + "'");
    }
    // Options with no command: the program help goes to standard error and the exit is 2.
    if (next == args.size()) {
        PrintProgramHelp(err);
        return kExitUsageError;
    }

    const Command* command = FindCommand(args[next]);
    if (command == nullptr)
        return ProgramUsageError(err, "unknown command '" + args[next] + "'");
    context.command = command;
    const std::span<const std::string> commandArgs = args.subspan(next + 1);
    // Checked before the command runs, so the command's own parser never sees --help or -h.
    if (AsksForHelp(commandArgs)) {
        out << "Usage: lumigrab-cli " << command->help;
        return kExitSuccess;
    }
    // The command gets only the arguments after its name.
    return command->run(context, commandArgs);
}

}  // namespace

// Runs first, then checks the output, so a command's status can still be raised to 1.
int RunProgram(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    return WithResultsWritten(out, err, Dispatch(args, out, err));
}

}  // namespace lumigrab::cli
