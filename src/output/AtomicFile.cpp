#include "output/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace lumigrab {
namespace {

std::string SystemReason(int error) {
    return std::strerror(error);
}

// A name no other writer in this or another process picks at the same moment: pid, a counter and
// a random part. The leading dot keeps it out of file browsers while it exists.
std::filesystem::path TemporarySibling(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    std::string name = ".";
    name += target.filename().string();
    name += ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
            std::to_string(random() % 1000000u);
    return target.parent_path() / name;
}

}  // namespace

std::string DescribeFileError(const std::filesystem::path& path, const std::string& reason) {
    return path.string() + ": " + reason;
}

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() {
    Discard();
}

bool AtomicFile::Open(std::string* error) {
    auto fail = [&](const std::filesystem::path& path, const std::string& reason) {
        if (error)
            *error = DescribeFileError(path, reason);
        return false;
    };
    if (target_.empty() || !target_.has_filename())
        return fail(target_, "no file name");
    const std::filesystem::path folder = target_.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec)
            return fail(folder, "cannot create folder: " + ec.message());
    }
    // Readable too: libtiff reads back what it wrote to link the pages of a file.
    // O_EXCL with a fresh name instead of mkstemp: the new file gets the usual 0666 & ~umask
    // permissions the final file should have, not mkstemp's 0600.
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempPath_ = TemporarySibling(target_);
        fd_ = ::open(tempPath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    const int reason = errno;
    tempPath_.clear();
    return fail(target_, SystemReason(reason));
}

bool AtomicFile::Commit(std::string* error) {
    if (fd_ < 0) {
        if (error)
            *error = DescribeFileError(target_, "file is not open");
        return false;
    }
    // A full disk often shows only here: delayed allocation reports ENOSPC at fsync or close.
    int failure = 0;
    if (::fsync(fd_) != 0)
        failure = errno;
    if (::close(fd_) != 0 && failure == 0)
        failure = errno;
    fd_ = -1;
    if (failure == 0 && ::rename(tempPath_.c_str(), target_.c_str()) != 0)
        failure = errno;
    if (failure != 0) {
        if (error)
            *error = DescribeFileError(target_, SystemReason(failure));
        Discard();
        return false;
    }
    tempPath_.clear();
    return true;
}

void AtomicFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

}  // namespace lumigrab
