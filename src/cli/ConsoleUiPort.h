// The UI port of lumigrab-cli: messages go to standard error; questions and the free-name
// dialog are asked on the terminal when standard input is one, and answered No / cancelled
// otherwise, so scripts never hang on a prompt.
//
// Thread-bound: the main thread of the program.
#pragma once

#include "app/UiPort.h"

#include <istream>
#include <ostream>

namespace lumigrab::cli {

class ConsoleUiPort : public IUiPort {
public:
    ConsoleUiPort(std::istream& in, std::ostream& err, bool interactive)
        : in_(in), err_(err), interactive_(interactive) {}
    // Standard input and error; interactive when standard input is a terminal.
    static ConsoleUiPort OnTerminal();

    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    std::optional<std::string> AskFreeName(const FreeNameRequest& request) override;
    // Nothing to open or to play on a terminal.
    void OpenPath(const std::filesystem::path&) override {}
    void PlaySound(const std::filesystem::path&) override {}

private:
    std::istream& in_;
    std::ostream& err_;
    bool interactive_;
};

}  // namespace lumigrab::cli
