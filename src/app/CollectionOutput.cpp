#include "app/CollectionOutput.h"

#include "app/CollectorTexts.h"
#include "app/Naming.h"

namespace lumigrab {

std::filesystem::path CollectionOutputBase(const CollectedCapture& capture, bool barcodeNames,
                                           IUiPort& ui,
                                           const std::optional<std::string>& extension) {
    std::filesystem::path base = MakeFilePath(capture.naming, ui, extension, capture.clock);
    if (base.empty())
        return base;
    if (barcodeNames) {
        if (!capture.barcodeNames.empty())
            base = base.parent_path() / capture.barcodeNames.front();
        else
            ui.ShowMessage(BarcodeNameUnusableText(capture.naming.language), "",
                           MessageIcon::Error);
    }
    const bool typedByUser = capture.naming.rule == kNamingFree && !barcodeNames;
    return typedByUser ? base : UnusedBasePath(base);
}

}  // namespace lumigrab
