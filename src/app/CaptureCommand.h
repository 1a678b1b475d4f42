// The capture command: the verb behind the capture button, the Space key, the camera's
// snapshot button, continuous capture and `lumigrab-cli capture`. It asks the naming rule
// for a base path, takes the pictures of this moment from the processing chain, saves them,
// hands the saved files to the follow-up (thumbnails now, the merge and page collectors of
// the desktop program) and advances the index in Sys.ini.
//
// Thread-bound: runs on the thread that owns the settings record (the UI thread, or the main
// thread of lumigrab-cli).
#pragma once

#include "app/CaptureSources.h"
#include "app/GrabAndProcess.h"
#include "app/ImageSaver.h"
#include "app/Naming.h"
#include "app/StorageLayout.h"
#include "app/SystemSettings.h"
#include "app/UiPort.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lumigrab {

// The files one capture hands to a merge or page collection, with what the collection needs to
// name its output as the capture's own file would have been named.
struct CollectedCapture {
    std::vector<std::filesystem::path> saved;
    std::vector<std::string> barcodeNames;  // candidates for the output name (RECOGNIZE)
    NamingInputs naming;                    // the naming rule, with this capture's index
    NameClock clock;                        // the reading this capture's names were built from
};

// What the desktop program does with the saved files besides keeping them.
class ICaptureFollowUp {
public:
    virtual ~ICaptureFollowUp() = default;
    // A new thumbnail for `file`, shown with the picture in `displayImage`. For TGA and RAS
    // files that is a working copy, removed when the capture ends: load it during the call.
    virtual void AddThumbnail(const std::filesystem::path& file,
                              const std::filesystem::path& displayImage) = 0;
    // The merge or page collection (MERGE or PDFORTIF on) receives the saved files.
    virtual void CollectSaved(const CollectedCapture& capture) = 0;
};

// What the command does with the pictures it takes.
enum class CaptureKind {
    Images,  // Capture: image files by the naming rule (or collected)
    Pdf,     // Capture as PDF: each picture becomes a PDF file (or is collected)
    Copy     // Copy: each picture is printed and nothing is kept
};

// Prints an image file with the settings it was taken with; true when the job ran to its end.
using PrintImageFile =
    std::function<bool(const SystemSettings& settings, const std::filesystem::path& file)>;

struct CaptureCommandInputs {
    CaptureKind kind = CaptureKind::Images;
    PrintImageFile print;  // Copy: the printer (none: Copy prints nothing)
    CaptureDevices devices;
    IUiPort* ui = nullptr;
    ICaptureFollowUp* followUp = nullptr;   // none: the files are just kept
    IBarcodeStage* barcodeStage = nullptr;  // none: no barcode stage
    GrabOptions grab;
    // Changes for this capture only (lumigrab-cli's processing options): applied to the copy
    // the pictures are processed and saved with, never to the record that is saved.
    std::function<void(SystemSettings&)> overrides;
    // The clock reading names are built from; tests fix it.
    std::function<NameClock()> clock = &NameClock::Now;
};

enum class CaptureOutcome {
    NoDevice,       // no camera facade: nothing happened
    PrefixRefused,  // the fixed-prefix rule's PREFIX is not a usable file name
    MergeRefused,   // capture as PDF while the merge is ticked: refused with a message
    Cancelled,      // free naming cancelled or the name was refused
    NoImages,       // the cameras delivered nothing; the index stays
    Saved,          // images were processed and handed to the saver (see failures)
    Printed         // Copy: the pictures went to the printer; nothing was kept
};

struct CaptureReport {
    CaptureOutcome outcome = CaptureOutcome::NoDevice;
    std::filesystem::path basePath;
    // The image files written (Capture as PDF: the images it turned into PDF files and removed).
    std::vector<std::filesystem::path> saved;
    std::vector<std::filesystem::path> pdfs;  // Capture as PDF: the PDF files written
    std::vector<SaveFailure> failures;
    bool settingsSaved = false;  // the advanced index reached Sys.ini
};

// True when captures go to a merge or a multi-page file first (their single images are then
// saved under temporary names).
bool CollectsCaptures(const SystemSettings& settings);

// The naming rule's view of the settings record.
NamingInputs NamingInputsOf(const SystemSettings& settings);

// Computes the effective folder from FOLDPATH, DATEFOLDER and the date of `clock`, stores it
// in the record and makes sure both folders exist; false when the effective folder is not a
// folder afterwards.
bool SetUpEffectiveFolder(SystemSettings& settings, const NameClock& clock);

// Runs the capture (of `inputs.kind`) on the live record.
CaptureReport RunCapture(SystemSettings& settings, const CaptureCommandInputs& inputs);

}  // namespace lumigrab
