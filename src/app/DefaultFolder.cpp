#include "app/DefaultFolder.h"

#include "app/StandardPaths.h"

#include <filesystem>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;

// True when the folder exists afterwards, whether it was there before or has just been made.
bool EnsureFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error);
}

}  // namespace

std::string DefaultFolder() {
    for (const fs::path& base : {PicturesFolder(), DataHome(), ExecutableFolder()}) {
        if (base.empty())
            continue;
        const fs::path folder = base / "Folivo";
        if (EnsureFolder(folder))
            return folder.string();
    }
    return {};
}

}  // namespace lumigrab
