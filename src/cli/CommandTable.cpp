/*
 * Holds the fixed list of commands as pointers to the constants defined in each command's file.
 * Commands exposes the list in help order, and FindCommand searches it by name.
 */
#include "cli/CommandTable.h"

#include <array>

namespace lumigrab::cli {

// Each command is defined in its own <Name>Command.cpp.
extern const Command kSettingsCommand;
extern const Command kDetectCommand;
extern const Command kCaptureCommand;
extern const Command kProcessCommand;
extern const Command kPdfCommand;
extern const Command kTifCommand;
extern const Command kMergeCommand;
extern const Command kBarcodeCommand;
extern const Command kOcrCommand;
extern const Command kDevicesCommand;

namespace {

// The order of this array, not of the declarations above, is the order of the command list. A
// command declared but not placed here can be neither found nor listed.
const std::array kCommands = {
    &kSettingsCommand, &kCaptureCommand, &kProcessCommand, &kDetectCommand, &kPdfCommand,
    &kTifCommand,      &kMergeCommand,   &kBarcodeCommand, &kOcrCommand,    &kDevicesCommand,
};

}  // namespace

std::span<const Command* const> Commands() {
    return kCommands;
}

// A linear scan with an exact, case-sensitive comparison; the first entry with that name is
// returned.
const Command* FindCommand(std::string_view name) {
    for (const Command* command : kCommands) {
        if (command->name == name)
            return command;
    }
    return nullptr;
}

}  // namespace lumigrab::cli
