/*
 * Names a collection's output by running the capture's own naming rule, then swapping in the first
 * barcode name when asked. Program-chosen names are moved to an unused path; typed free names stay
 * as given.
 */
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
    // Barcode names count as program-chosen even under the free rule, so they are moved off
    // existing files.
    return CollectionNameIsTyped(capture, barcodeNames) ? base : UnusedBasePath(base);
}

bool CollectionNameIsTyped(const CollectedCapture& capture, bool barcodeNames) {
    return capture.naming.rule == kNamingFree && !barcodeNames;
}

}  // namespace lumigrab
