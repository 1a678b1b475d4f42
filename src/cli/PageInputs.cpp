/*
 * Runs the shared input loop for the commands that build one multi-page document. addPage is
 * called for each input in order, and each outcome other than Added is reported on standard error
 * after the bar is cleared. The loop ends early at the first output failure, and the result
 * records whether any input failed and whether the output failed.
 */
#include "cli/PageInputs.h"

#include "cli/ProgressBar.h"

namespace lumigrab::cli {

PageInputsResult AddInputPages(
    CommandContext& context, std::string_view label, const std::vector<std::string>& inputs,
    const std::function<PageOutcome(const std::string& input, std::string& failure)>& addPage) {
    PageInputsResult result;
    ProgressBar progress = ProgressBar::OnStandardError(std::string(label), inputs.size());
    for (const std::string& input : inputs) {
        std::string failure;
        const PageOutcome outcome = addPage(input, failure);
        if (outcome != PageOutcome::Added) {
            progress.Clear();
            context.err << "lumigrab-cli: " << failure << '\n';
        }
        // An output failure stops the loop before the bar advances. The bar's destructor then
        // erases the line, so no later input is tried.
        if (outcome == PageOutcome::OutputFailed) {
            result.outputFailed = true;
            break;
        }
        // Only InputFailed sets the flag; once true it stays true for the rest of the loop.
        result.anyInputFailed |= outcome == PageOutcome::InputFailed;
        progress.Advance();
    }
    return result;
}

}  // namespace lumigrab::cli
