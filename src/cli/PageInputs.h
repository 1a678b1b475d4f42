// The input loop of the commands that gather image files into one multi-page document.
#pragma once

#include "cli/Command.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumigrab::cli {

// Adds each input as a page, in order, under a progress bar labelled `label`. addPage
// returns false with a failure text that names the file ("FILE: REASON"); that input is
// reported on standard error and left out, and the others still go in. Returns whether any
// input failed.
bool AddInputPages(
    CommandContext& context, std::string_view label, const std::vector<std::string>& inputs,
    const std::function<bool(const std::string& input, std::string& failure)>& addPage);

}  // namespace lumigrab::cli
