// Writes a file under a temporary name in its final folder and renames it into place only when
// every byte reached the disk, so a crash, a full disk or an encoder failure never leaves a
// truncated file under the real name. Every writer and document builder goes through it.
//
// Thread rule: one instance per file, used by one thread at a time; distinct instances are
// independent.
#pragma once

#include <filesystem>
#include <string>

namespace lumigrab {

class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates missing parent folders and an empty temporary file beside the target.
    bool Open(std::string* error);

    // Flushes the temporary file to the disk and renames it to the target. The temporary file
    // is removed when any step fails.
    bool Commit(std::string* error);

    // Descriptor of the temporary file while it is open (-1 otherwise). Libraries that take a
    // path instead may write to TempPath(); the descriptor still reaches the same file.
    int Fd() const { return fd_; }
    const std::filesystem::path& TempPath() const { return tempPath_; }
    const std::filesystem::path& Target() const { return target_; }

private:
    void Discard();

    std::filesystem::path target_;
    std::filesystem::path tempPath_;
    int fd_ = -1;
};

// "PATH: REASON", the form every failure of this module is reported in.
std::string DescribeFileError(const std::filesystem::path& path, const std::string& reason);

}  // namespace lumigrab
