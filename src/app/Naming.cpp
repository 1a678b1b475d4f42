#include "app/Naming.h"

#include "app/NameRules.h"

#include <array>
#include <cstdio>

namespace lumigrab {

std::string ImageExtension(int imageFormat, int color) {
    static const std::array<const char*, 8> kExtensions = {"JPG", "BMP", "JPG", "PNG",
                                                           "TIF", "GIF", "TGA", "RAS"};
    if (imageFormat == 0 && color == 2)
        return "TIF";
    if (imageFormat < 0 || imageFormat >= static_cast<int>(kExtensions.size()))
        return "JPG";
    return kExtensions[imageFormat];
}

std::string NumberedName(const std::string& prefix, int index) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", index);
    return prefix + digits;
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
            if (!IsContainedName(inputs.prefix)) {
                ui.ShowMessage(IllegalPrefixText(inputs.language), "", MessageIcon::Error);
                return {};
            }
            name = NumberedName(inputs.prefix, inputs.index);
            break;
        case kNamingDateTime:
            name = clock.DateText() + clock.TimeText();
            break;
        default: {
            const FreeNameRequest request{
                inputs.effectiveFolder,
                extension.value_or(ImageExtension(inputs.imageFormat, inputs.color)),
                inputs.language, true};
            const std::optional<std::string> typed = ui.AskFreeName(request);
            if (!typed)
                return {};
            // A port that skipped the dialog's checks still cannot lead out of the folder.
            if (typed->empty() || HasIllegalNameCharacters(*typed) || !IsContainedName(*typed)) {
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
