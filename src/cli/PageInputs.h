// The input loop of the commands that gather image files into one multi-page document.
#pragma once

#include "cli/Command.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumigrab::cli {

enum class PageOutcome {
    Added,
    InputFailed,   // this input is left out; the others still go in
    OutputFailed,  // the document cannot be written (a full disk): nothing more is tried
};

struct PageInputsResult {
    bool anyInputFailed = false;
    bool outputFailed = false;
};

// Adds each input as a page, in order, under a progress bar labelled `label`. addPage sets a
// failure text that names the file ("FILE: REASON": the input, or the document for an output
// failure), which is reported on standard error.
PageInputsResult AddInputPages(
    CommandContext& context, std::string_view label, const std::vector<std::string>& inputs,
    const std::function<PageOutcome(const std::string& input, std::string& failure)>& addPage);

}  // namespace lumigrab::cli
