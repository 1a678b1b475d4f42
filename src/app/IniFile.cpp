#include "app/IniFile.h"

#include "output/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;

// Writes all of data to fd, retrying short writes and interrupted calls.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The file a write has to replace: the target of a symbolic link rather than the link.
fs::path ResolveTarget(const fs::path& path) {
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(path, error))) {
        const fs::path resolved = fs::canonical(path, error);
        if (!error)
            return resolved;
    }
    return path;
}

bool ReplaceFile(const fs::path& target, std::string_view content) {
    AtomicFile file(target);
    if (!file.Open(nullptr) || !WriteAll(file.Fd(), content))
        return false;
    // A settings file the user restricted keeps its permissions.
    struct stat previous {};
    if (::stat(target.c_str(), &previous) == 0 &&
        ::fchmod(file.Fd(), previous.st_mode & 07777) != 0) {
        return false;
    }
    return file.Commit(nullptr);
}

}  // namespace

bool IniFile::SetPath(const fs::path& path) {
    std::error_code error;
    if (path.empty() || !fs::exists(path, error))
        return false;
    path_ = path;
    return true;
}

std::optional<IniDocument> IniFile::ReadDocument() const {
    std::error_code error;
    if (path_.empty() || fs::is_directory(path_, error))
        return std::nullopt;
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        if (!fs::exists(path_, error) && !error)
            return IniDocument{};
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return IniDocument::Parse(text);
}

bool IniFile::WriteDocument(const IniDocument& document) const {
    if (path_.empty())
        return false;
    return ReplaceFile(ResolveTarget(path_), document.Serialize());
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
    if (!force && !document->Find(section, key))
        return true;
    return document->Set(section, key, value) && WriteDocument(*document);
}

}  // namespace lumigrab
