#include "app/DefaultFolder.h"

#include "app/StandardPaths.h"

#include <filesystem>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;

// True when `folder` is a folder afterwards (a file of that name does not count).
bool MakeFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error);
}

// folder / "Folivo" when it is or can be made a folder, else nothing.
std::string FolivoIn(const fs::path& folder) {
    if (folder.empty())
        return {};
    const fs::path folivo = folder / "Folivo";
    return MakeFolder(folivo) ? folivo.string() : std::string();
}

}  // namespace

std::string DefaultFolder() {
    if (std::string folder = FolivoIn(PicturesFolder()); !folder.empty())
        return folder;
    // The data folder stands in for the common application-data folder: once it exists, it is
    // the answer even when no Folivo folder can be made in it.
    const fs::path data = DataHome();
    if (!data.empty() && MakeFolder(data)) {
        std::string folder = FolivoIn(data);
        return folder.empty() ? data.string() : folder;
    }
    return FolivoIn(ExecutableFolder());
}

}  // namespace lumigrab
