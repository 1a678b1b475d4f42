#include "app/DefaultFolder.h"

#include "app/StandardPaths.h"
#include "app/StorageLayout.h"

#include <filesystem>

namespace lumigrab {

std::string DefaultFolder() {
    namespace fs = std::filesystem;
    for (const fs::path& base : {PicturesFolder(), DataHome(), ExecutableFolder()}) {
        if (base.empty())
            continue;
        const fs::path folder = base / "Folivo";
        if (CreateFolder(folder))
            return folder.string();
    }
    return {};
}

}  // namespace lumigrab
