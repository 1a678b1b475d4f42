#include "output/ScratchFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace lumigrab {

ScratchFile::~ScratchFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!path_.empty())
        ::unlink(path_.c_str());
}

bool ScratchFile::Create(const std::string& suffix, std::string& error) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) {
        error = "no temporary folder: " + ec.message();
        return false;
    }
    std::string name = (folder / ("lumigrab-XXXXXX" + suffix)).string();
    fd_ = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (fd_ < 0) {
        error = folder.string() + ": " + std::strerror(errno);
        return false;
    }
    path_ = name;
    return true;
}

}  // namespace lumigrab
