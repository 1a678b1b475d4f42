#include "cli/PageInputs.h"

#include "cli/ProgressBar.h"

namespace lumigrab::cli {

bool AddInputPages(
    CommandContext& context, std::string_view label, const std::vector<std::string>& inputs,
    const std::function<bool(const std::string& input, std::string& failure)>& addPage) {
    bool anyFailed = false;
    ProgressBar progress = ProgressBar::OnStandardError(std::string(label), inputs.size());
    for (const std::string& input : inputs) {
        std::string failure;
        if (!addPage(input, failure)) {
            progress.Clear();
            context.err << "lumigrab-cli: " << failure << '\n';
            anyFailed = true;
        }
        progress.Advance();
    }
    return anyFailed;
}

}  // namespace lumigrab::cli
