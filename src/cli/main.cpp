// lumigrab-cli: headless capture and processing.
#include "cli/Program.h"
#include "output/TemporaryFileRegistry.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // An interrupted write leaves no temporary file behind.
    lumigrab::InstallTemporaryFileCleanup();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return lumigrab::cli::RunProgram(args, std::cout, std::cerr);
}
