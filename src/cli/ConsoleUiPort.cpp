/*
 * Implements the UI port on standard streams. Messages become "lumigrab-cli:" lines on standard
 * error. Questions read standard input only when the port is interactive; otherwise they are
 * answered No or cancelled without reading anything.
 */
#include "cli/ConsoleUiPort.h"

#include "app/NameRules.h"

#include <unistd.h>

#include <iostream>
#include <string>

namespace lumigrab::cli {

ConsoleUiPort ConsoleUiPort::OnTerminal() {
    // isatty returns 1 only for a terminal, so a pipe or file on standard input makes the port
    // non-interactive.
    return ConsoleUiPort(std::cin, std::cerr, isatty(STDIN_FILENO) == 1);
}

void ConsoleUiPort::ShowMessage(const std::string& text, const std::string& caption,
                                MessageIcon /*icon*/) {
    err_ << "lumigrab-cli: ";
    if (!caption.empty())
        err_ << caption << ": ";
    err_ << text << '\n';
}

bool ConsoleUiPort::AskYesNo(const std::string& text, const std::string& /*caption*/) {
    if (!interactive_)
        return false;
    err_ << text << " [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(in_, answer))
        return false;
    // Only "y", "Y" or "yes" count as yes. Any other answer, or end of input, is No.
    return answer == "y" || answer == "Y" || answer == "yes";
}

std::optional<std::string> ConsoleUiPort::AskFreeName(const FreeNameRequest& request) {
    if (!interactive_) {
        err_ << "lumigrab-cli: free naming needs a terminal to ask for the file name\n";
        return std::nullopt;
    }
    // Asks again until CheckFreeNameEntry accepts the typed name; that check is given this port to
    // report through. An empty line or end of input cancels.
    for (;;) {
        err_ << "File name (empty line to cancel): " << std::flush;
        std::string typed;
        if (!std::getline(in_, typed) || typed.empty())
            return std::nullopt;
        if (CheckFreeNameEntry(request, typed, *this) == FreeNameVerdict::Accept)
            return typed;
    }
}

}  // namespace lumigrab::cli
