/*
 * Builds base paths for new files. MakeFilePath picks the name by rule: the prefix with a padded
 * index, the clock's date and time, or a name typed through AskFreeName. Each chosen name passes
 * CheckChosenName, and the folder is created when missing. UnusedBasePath, used by writers after a
 * taken name, lists the folder once into a sorted set. It then tries "-1", "-2", ... until no file
 * belongs to the candidate stem.
 */
#include "app/Naming.h"

#include "app/ImageSaver.h"
#include "app/NameRules.h"

#include <cstdio>
#include <set>
#include <string_view>

namespace lumigrab {

std::string ImageExtension(int imageFormat, int color) {
    return StoredFormatOf(imageFormat, color).extension;
}

std::string NumberedName(const std::string& prefix, int index) {
    char digits[16];
    // "%05d" pads to five digits and keeps longer numbers whole: 42 gives "00042" and 100000 gives
    // "100000". The 16-byte buffer holds any int, sign included.
    std::snprintf(digits, sizeof digits, "%05d", index);
    return prefix + digits;
}

namespace {

// Names of the files in `folder` that belong to base name `stem`: the stem followed by the
// extension dot or the "_NN" suffix of several images from one capture.
bool NameBelongsTo(std::string_view name, std::string_view stem) {
    // With stem "scan", the names "scan.jpg" and "scan_01.jpg" belong to it. The names
    // "scan-1.jpg", "scans.jpg" and plain "scan" do not.
    return name.size() > stem.size() && name.substr(0, stem.size()) == stem &&
           (name[stem.size()] == '.' || name[stem.size()] == '_');
}

}  // namespace

std::filesystem::path UnusedBasePath(const std::filesystem::path& base) {
    std::set<std::string> names;
    std::error_code error;
    // A listing error ends the loop with whatever was read. A folder that cannot be listed at all
    // leaves the set empty, so `base` comes back unchanged.
    for (std::filesystem::directory_iterator it(base.parent_path(), error), end;
         !error && it != end; it.increment(error)) {
        names.insert(it->path().filename().string());
    }
    const auto taken = [&names](const std::string& stem) {
        // The set is sorted, so lower_bound jumps to the first candidate and the scan stops at the
        // first name that no longer starts with the stem.
        for (auto it = names.lower_bound(stem); it != names.end() && it->starts_with(stem); ++it)
            if (NameBelongsTo(*it, stem))
                return true;
        return false;
    };
    const std::string stem = base.filename().string();
    if (!taken(stem))
        return base;
    // With "scan.jpg" and "scan-1.jpg" present, "scan" and "scan-1" are taken, so the result is
    // folder / "scan-2".
    for (int n = 1;; ++n) {
        const std::string candidate = stem + "-" + std::to_string(n);
        if (!taken(candidate))
            return base.parent_path() / candidate;
    }
}

std::filesystem::path TempBasePath(const std::filesystem::path& effectiveFolder,
                                   const NameClock& clock) {
    return effectiveFolder / ("Tmp" + clock.DateText() + clock.TimeText());
}

std::filesystem::path MakeFilePath(const NamingInputs& inputs, IUiPort& ui,
                                   const std::optional<std::string>& extension,
                                   const NameClock& clock) {
    std::string name;
    switch (inputs.rule) {
        case kNamingFixedPrefix:
            // The prefix is checked with room for the index digits; a refused one shows the
            // illegal-prefix text and yields an empty path.
            if (CheckChosenName(inputs.prefix, kIndexDigitBytes) != NameCheck::Accepted) {
                ui.ShowMessage(IllegalPrefixText(inputs.language), "", MessageIcon::Error);
                return {};
            }
            name = NumberedName(inputs.prefix, inputs.index);
            break;
        case kNamingDateTime:
            name = clock.DateText() + clock.TimeText();
            break;
        default: {
            // The existence test is always on here, using the given extension or, when none is
            // given, the one the writer will use.
            const FreeNameRequest request{
                inputs.effectiveFolder,
                extension.value_or(ImageExtension(inputs.imageFormat, inputs.color)),
                inputs.language, true};
            const std::optional<std::string> typed = ui.AskFreeName(request);
            if (!typed)
                return {};
            // A port that skipped the dialog's checks still cannot lead out of the folder.
            if (CheckChosenName(*typed, 0) != NameCheck::Accepted) {
                ui.ShowMessage(IllegalNameCharactersText(inputs.language), "", MessageIcon::Error);
                return {};
            }
            name = *typed;
            break;
        }
    }
    std::filesystem::path path = inputs.effectiveFolder / name;
    if (!FolderExists(inputs.effectiveFolder))
        MakeDirectories(path);
    return path;
}

}  // namespace lumigrab
