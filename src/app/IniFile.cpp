/*
 * Ties one settings path to IniDocument: each read opens the file afresh, converts it to UTF-8 and
 * parses it, and WriteString reads, changes and writes the whole document back. Writes resolve
 * symbolic links first and replace the resolved target through AtomicFile, and LockPath derives
 * the lock file from that same resolved target, so a link and its target share one lock.
 */
#include "app/IniFile.h"

#include "app/IniFileEncoding.h"
#include "output/AtomicFile.h"
#include "output/OutputTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;

// The bytes of a regular file, read without ever blocking on a FIFO or a device: nothing when
// the path is something else or cannot be read, an empty text when nothing is there.
std::optional<std::string> ReadRegularFile(const fs::path& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO; a missing file counts as an empty document
    // rather than an error.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::string();
        return std::nullopt;
    }
    std::optional<std::string> content;
    struct stat info {};
    // Anything that is not a regular file leaves content empty, so the caller gets nothing.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        content.emplace();
        std::array<char, 65536> buffer;
        for (;;) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got > 0) {
                content->append(buffer.data(), static_cast<std::size_t>(got));
            } else if (got == 0) {
                break;
            } else if (errno != EINTR) {
                // A read error drops what was read so far, so a partial file is never parsed and
                // later written back.
                content.reset();
                break;
            }
        }
    }
    ::close(fd);
    return content;
}

bool ReplaceFile(const fs::path& target, std::string_view content) {
    AtomicFile file(target);
    std::string unused;
    if (!file.Open(nullptr) || !WriteAllBytes(file.Fd(), content.data(), content.size(), unused))
        return false;
    // A settings file the user restricted keeps its permissions.
    struct stat previous {};
    // When the target does not exist yet there is nothing to copy and no fchmod is done; 07777
    // keeps the permission, setuid, setgid and sticky bits and drops the file type bits.
    if (::stat(target.c_str(), &previous) == 0 &&
        ::fchmod(file.Fd(), previous.st_mode & 07777) != 0) {
        return false;
    }
    return file.Commit(nullptr);
}

}  // namespace

bool IniFile::SetPath(const fs::path& path) {
    std::error_code error;
    // The error_code overload does not throw; an error makes exists false, so SetPath fails and
    // keeps the old path.
    if (path.empty() || !fs::exists(path, error))
        return false;
    path_ = path;
    return true;
}

bool CanHoldSettings(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // fs::status follows symbolic links; an error other than a missing path gives a type that is
    // neither of these, so the result is false.
    return status.type() == fs::file_type::not_found || status.type() == fs::file_type::regular;
}

std::optional<IniDocument> IniFile::ReadDocument() const {
    if (path_.empty())
        return std::nullopt;
    const std::optional<std::string> bytes = ReadRegularFile(path_);
    if (!bytes)
        return std::nullopt;
    return IniDocument::Parse(IniTextAsUtf8(*bytes));
}

bool IniFile::WriteDocument(const IniDocument& document) const {
    if (path_.empty())
        return false;
    const fs::path target = FollowLinks(path_);
    if (!CanHoldSettings(target))
        return false;
    return ReplaceFile(target, document.Serialize());
}

fs::path IniFile::LockPath() const {
    if (path_.empty())
        return {};
    fs::path lock = FollowLinks(path_);
    lock += ".lock";
    return lock;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key) const {
    const std::optional<IniDocument> document = ReadDocument();
    return document ? document->Get(section, key) : std::string();
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value,
                          bool force) const {
    std::optional<IniDocument> document = ReadDocument();
    // An unreadable file is not replaced: its other keys would be lost.
    if (!document)
        return false;
    // A missing key with force false returns true without rewriting the file.
    if (!force && !document->Find(section, key))
        return true;
    // Set fails on names that cannot be written, and then the file is left alone.
    return document->Set(section, key, value) && WriteDocument(*document);
}

}  // namespace lumigrab
