/*
 * Runs the built command-line program as a child with posix_spawn, with its stdin on /dev/null and
 * its stdout and stderr in temporary files named per run, then waits for it and reads both files
 * into a CliResult. The child gets the test's own environment with the caller's changes applied by
 * MergedEnvironment. OutputLines splits the collected text into lines.
 */
#include "cli/CliRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace lumigrab::testing {
namespace {

// Returns the text before the first '=', or the whole entry when it has none, so "LANG" and
// "LANG=C" name the same variable.
std::string NameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// Each change first drops every entry with its name and is then added only if it has '=':
// "HOME=/tmp/h" replaces HOME, and "LANG" alone removes LANG.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry)
        merged.emplace_back(*entry);
    for (const std::string& change : changes) {
        std::erase_if(merged, [&](const std::string& e) { return NameOf(e) == NameOf(change); });
        if (change.find('=') != std::string::npos)
            merged.push_back(change);
    }
    return merged;
}

// The result points into texts and ends with nullptr, so texts must outlive its use.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                 const std::string& standardOutput) {
    // Output goes to files rather than pipes, so a chatty program can never block on a full
    // pipe while the test waits for it.
    // Several runs may go on at once from threads of one test.
    static std::atomic<int> runs{0};
    // The atomic counter together with the process id gives each concurrent run its own pair of
    // files.
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() /
        ("lumigrab-cli-" + std::to_string(::getpid()) + "-" + std::to_string(runs++));
    const std::string outPath = base.string() + ".out";
    const std::string errPath = base.string() + ".err";

    std::vector<std::string> argv{LUMIGRAB_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = MergedEnvironment(environment);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envpPointers = Pointers(envp);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // When standardOutput is set the .out file is never created, so reading it yields an empty
    // out.
    posix_spawn_file_actions_addopen(
        &actions, STDOUT_FILENO, standardOutput.empty() ? outPath.c_str() : standardOutput.c_str(),
        O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv[0].c_str(), &actions, nullptr, argvPointers.data(),
                                    envpPointers.data());
    posix_spawn_file_actions_destroy(&actions);

    CliResult result;
    int status = 0;
    // exitStatus stays -1 when the spawn or the wait fails, or when the child was ended by a
    // signal.
    if (spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    }
    result.out = Slurp(outPath);
    result.err = Slurp(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return result;
}

// getline drops each newline, and a final newline adds no empty line: "a\nb\n" gives {"a", "b"}.
std::vector<std::string> OutputLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace lumigrab::testing
