#include "cli/CommandTable.h"

#include <array>

namespace lumigrab::cli {

// Each command is defined in its own <Name>Command.cpp.
extern const Command kSettingsCommand;
extern const Command kDetectCommand;
extern const Command kCaptureCommand;
extern const Command kProcessCommand;

namespace {

const std::array kCommands = {
    &kSettingsCommand,
    &kCaptureCommand,
    &kProcessCommand,
    &kDetectCommand,
};

}  // namespace

std::span<const Command* const> Commands() {
    return kCommands;
}

const Command* FindCommand(std::string_view name) {
    for (const Command* command : kCommands) {
        if (command->name == name)
            return command;
    }
    return nullptr;
}

}  // namespace lumigrab::cli
