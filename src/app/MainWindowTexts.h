// The main window's messages in the three languages: the numbered texts the product has always
// shown, and the station's own texts for failures it reports beyond them.
#pragma once

#include <string>

namespace lumigrab {

enum class MainWindowText {
    NoCamera,               // 29: no camera could be started
    TempFolderFailed,       // 31: the per-user data folder cannot be created
    CameraBusy,             // 32: the camera cannot run
    TwoDevicesFailed,       // 37: no USB bandwidth for a second camera, or it is held elsewhere
    DocumentSizeFailed,     // 39: the document camera refuses the chosen resolution
    CompanionSizeFailed,    // 40: the portrait or additional camera refuses its resolution
    CameraUnplugged,        // 44: the document camera went away
    MakingTif,              // 34: a multi-page TIF is being collected
    MakingPdf,              // 35: a multi-page PDF is being collected
    Combining,              // 38: two captures are being collected for one page
    OfferVirtualCamera,     // asked after NoCamera: start the virtual camera instead?
    BrandingMissing,        // %1: the branding file's path
    BrandingDamaged,        // %1: the path, %2: what is wrong
    StorageFolderUnusable,  // %1: the folder
    CaptureNotSaved,        // %1: the files and reasons
};

// The text in `language` (0, 1, 2; anything else English) with "%1" and "%2" replaced.
std::string MainWindowMessage(MainWindowText text, int language, const std::string& first = {},
                              const std::string& second = {});

}  // namespace lumigrab
