// Writes a file under a temporary name in its final folder and puts it under the real name only
// when every byte reached the disk, so a crash, a full disk or an encoder failure never leaves a
// truncated file under the real name. Every writer and document builder goes through it.
//
// How the real name is taken depends on who chose it:
// - ReplaceRegular, for a target the user named (`-o OUT`, a confirmed free name, Sys.ini): the
//   target is replaced when it is a regular file or missing. Folders, devices, FIFOs, sockets
//   and symbolic links are refused, never replaced; a caller that wants a link followed (an
//   explicit `-o`) passes the file it leads to (FollowLinks).
// - ClaimNew, for names the program chooses (captures, processed pages): the name is claimed
//   atomically and nothing that exists under it, not even a link, is ever replaced; the caller
//   learns the name is taken (NameTaken) and picks another.
//
// The temporary file is ".lumigrab-XXXXXXXX.tmp" beside the target, locked while it is written
// and registered for removal on SIGINT/SIGTERM; temporary files that killed writers left in the
// folder are swept the first time the process writes there.
//
// Thread rule: one instance per file, used by one thread at a time; distinct instances are
// independent.
#pragma once

#include <filesystem>
#include <string>

namespace lumigrab {

enum class ReplacePolicy { ReplaceRegular, ClaimNew };

class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target,
                        ReplacePolicy policy = ReplacePolicy::ReplaceRegular);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates missing parent folders and an empty temporary file beside the target. Fails at once
    // when the target cannot be replaced (see above); with ClaimNew, NameTaken() then says
    // whether that is because the name exists.
    bool Open(std::string* error);

    // Flushes the temporary file to the disk and puts it under the target name. The temporary
    // file is removed when any step fails.
    bool Commit(std::string* error);

    // After a failed Open or Commit with ClaimNew: true when the name was taken by another file.
    bool NameTaken() const { return nameTaken_; }

    // Descriptor of the temporary file while it is open (-1 otherwise). Libraries that take a
    // path instead may write to TempPath(); the descriptor still reaches the same file.
    int Fd() const { return fd_; }
    std::filesystem::path TempPath() const;
    const std::filesystem::path& Target() const { return target_; }

private:
    bool CheckTarget(std::string* error);
    bool CreateTemporary(std::string* error);
    bool PutInPlace(std::string* error);
    void Discard();

    std::filesystem::path target_;
    ReplacePolicy policy_;
    int folderFd_ = -1;
    int fd_ = -1;
    std::string tempName_;
    int registryEntry_ = -1;
    bool nameTaken_ = false;
};

// Writes `size` bytes to `fd`, retrying short writes; false with the system's reason otherwise.
bool WriteAllBytes(int fd, const void* data, std::size_t size, std::string& error);

// "PATH: REASON", the form every failure of this module is reported in.
std::string DescribeFileError(const std::filesystem::path& path, const std::string& reason);

}  // namespace lumigrab
