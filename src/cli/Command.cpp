/*
 * Writes the two standard-error forms that every command shares. One is a usage complaint that
 * points to the command's help; the other is a failure line naming one input.
 */
#include "cli/Command.h"

namespace lumigrab::cli {

int UsageError(CommandContext& context, std::string_view message) {
    // With no command set, the name is empty and the line reads "lumigrab-cli : MESSAGE".
    const std::string_view name = context.command != nullptr ? context.command->name : "";
    context.err << "lumigrab-cli " << name << ": " << message << "\n"
                << "Try 'lumigrab-cli " << name << " --help'.\n";
    return kExitUsageError;
}

void ReportFailure(CommandContext& context, std::string_view input, std::string_view reason) {
    context.err << "lumigrab-cli: " << input << ": " << reason << "\n";
}

}  // namespace lumigrab::cli
