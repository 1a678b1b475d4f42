// lumigrab-cli as a function: global options, the program's and each command's --help,
// --version, and dispatch to the command table.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace lumigrab::cli {

// args are the program's arguments without the program name. Returns the exit status; when
// what the command printed cannot be written to `out` (a full disk, a closed pipe), at least 1.
int RunProgram(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace lumigrab::cli
