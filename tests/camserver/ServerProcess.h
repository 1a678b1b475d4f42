// A lumigrab-camserver run as a child process on a free loopback port, ended with SIGTERM.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace lumigrab::test {

// Owns one server child: the constructor spawns it and blocks until its address is known,
// Terminate stops and reaps it, and the destructor also deletes both output files.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> args) {
        // Counts the objects made in this process so that several servers keep their output files
        // apart, e.g. camserver-4242-0 and camserver-4242-1 for the first two in process 4242.
        static int runs = 0;
        output_ = std::filesystem::temp_directory_path() /
                  ("camserver-" + std::to_string(::getpid()) + "-" + std::to_string(runs++));
        // Port 0 leaves the choice of port to the server; the real address is learned only from
        // its stdout in WaitUntilServing.
        std::vector<std::string> argv{LUMIGRAB_CAMSERVER, "--port", "0"};
        argv.insert(argv.end(), args.begin(), args.end());
        // These pointers refer into the strings of argv, so argv must stay alive and unchanged
        // until posix_spawn returns.
        std::vector<char*> pointers;
        for (std::string& arg : argv)
            pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                         (output_.string() + ".out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                         (output_.string() + ".err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // On a failed spawn pid_ is -1, so WaitUntilServing returns at once, Address stays empty
        // and Terminate sends no signal.
        if (posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, pointers.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        WaitUntilServing();
    }

    ~ServerProcess() {
        // The child is stopped first, so it no longer writes to the files when they are removed.
        Terminate();
        std::filesystem::remove(output_.string() + ".out");
        std::filesystem::remove(output_.string() + ".err");
    }

    // "127.0.0.1:PORT" once serving; empty when the server did not come up.
    const std::string& Address() const { return address_; }

    // Sends SIGTERM and waits; the exit status, or -1 when it did not exit normally.
    int Terminate() {
        // Once the child is reaped pid_ is -1, so later calls, including the destructor's, just
        // return the kept status.
        if (pid_ <= 0)
            return status_;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        // A child ended by a signal yields -1, so only a server that exits by itself after SIGTERM
        // reports its own code, such as 0.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }

    std::string ErrorOutput() const { return Slurp(".err"); }

private:
    std::string Slurp(const char* suffix) const {
        std::ifstream in(output_.string() + suffix);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Polls the stdout file every 20 ms for up to 60 seconds; on timeout address_ stays empty.
    void WaitUntilServing() {
        constexpr std::string_view kServing = "serving on ";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            const std::string out = Slurp(".out");
            if (const std::size_t at = out.find(kServing);
                at != std::string::npos && out.find('\n', at) != std::string::npos) {
                address_ =
                    out.substr(at + kServing.size(), out.find('\n', at) - at - kServing.size());
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::filesystem::path output_;
    pid_t pid_ = -1;
    int status_ = -1;
    std::string address_;
};

}  // namespace lumigrab::test
