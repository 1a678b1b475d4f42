// The checks an output file named on the command line (`-o OUT`) passes before any work is
// done, the same for every command that writes one: a symbolic link is followed to the file it
// names; a folder, device, FIFO or socket is refused; and an output that is one of the
// command's own inputs (the same file, however it is spelled or linked) is refused, so the
// input is never destroyed.
#pragma once

#include "cli/Command.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumigrab::cli {

// The path to write for `out`, or nothing after naming the refused file and the reason on
// standard error.
std::optional<std::filesystem::path> CheckExplicitOutput(CommandContext& context,
                                                         const std::filesystem::path& out,
                                                         const std::vector<std::string>& inputs);

}  // namespace lumigrab::cli
