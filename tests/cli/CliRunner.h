// Runs the built lumigrab-cli as a child process and collects what it printed, and splits
// what a command printed into lines.
#pragma once

#include <string>
#include <vector>

namespace lumigrab::testing {

struct CliResult {
    int exitStatus = -1;  // -1 when the program could not be started or did not exit normally
    std::string out;
    std::string err;
};

// args follow the program name; several runs may go on at once. environment holds
// "NAME=VALUE" entries that replace or add to the test's own environment, or "NAME" alone to
// remove a variable. With `standardOutput` (e.g. "/dev/full") the program writes there
// instead, and CliResult::out stays empty.
CliResult RunCli(const std::vector<std::string>& args,
                 const std::vector<std::string>& environment = {},
                 const std::string& standardOutput = "");

// The lines of a program's output, without their line ends.
std::vector<std::string> OutputLines(const std::string& text);

}  // namespace lumigrab::testing
