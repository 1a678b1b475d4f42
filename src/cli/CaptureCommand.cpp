// lumigrab-cli capture: the capture command of the desktop program, run
// headless on a camera with the settings of Sys.ini (and the processing options
// given), naming and index exactly as a click on the capture button.
#include "app/CaptureCommand.h"
#include "app/BarcodeStage.h"
#include "app/FacadeCaptureSource.h"
#include "app/RunCollection.h"
#include "camera/CameraSource.h"
#include "camera/LumigrabClass.h"
#include "camera/usb/StartFormat.h"
#include "camera/usb/UsbCamra.h"
#include "cli/CommandSettings.h"
#include "cli/ConsoleUiPort.h"
#include "cli/ProcessingOptions.h"
#include "cli/ProgressBar.h"

#include <chrono>
#include <string>
#include <vector>

namespace lumigrab::cli {
namespace {

// A camera just started needs a moment for its first frame.
constexpr std::chrono::seconds kFirstFrameWait{10};

// Maps an outcome that stops the run to the reason printed next to the camera source. The two
// success outcomes have no reason and get the empty text.
const char* OutcomeReason(CaptureOutcome outcome) {
    switch (outcome) {
        case CaptureOutcome::NoDevice:
            return "no camera";
        case CaptureOutcome::PrefixRefused:
            return "the file-name prefix (PREFIX) is refused by the naming rules";
        case CaptureOutcome::Cancelled:
            return "no file name: free naming was cancelled or the name was refused";
        case CaptureOutcome::NoImages:
            return "the camera delivered no picture";
        case CaptureOutcome::MergeRefused:
            return "capture as PDF is refused while the merge is on";
        case CaptureOutcome::Saved:
        case CaptureOutcome::Printed:
            break;
    }
    return "";
}

// Runs the capture command count times on one camera. Setup happens in this order: parse and check
// the options, load Sys.ini, apply the options to a copy, create the storage folder, open and
// start the camera. Any setup error returns status 1 or 2 before a single capture is made.
int RunCaptureCommand(CommandContext& context, std::span<const std::string> args) {
    // The processing options shared with other commands are extended here with --camera and
    // --count, and both of these take a value.
    std::vector<OptionSpec> specs(ProcessingOptionSpecs().begin(), ProcessingOptionSpecs().end());
    specs.push_back({"camera", 0, true});
    specs.push_back({"count", 0, true});
    std::string error;
    const auto arguments = ParseArguments(args, specs, error);
    if (!arguments)
        return UsageError(context, error);
    if (!arguments->Positional().empty())
        return UsageError(context, "takes no file arguments");
    const std::optional<std::string> chosenCamera = arguments->Value("camera");
    // Only the form of the source is checked here; whether such a camera exists only shows when it
    // is opened.
    if (chosenCamera && !ParseCameraSource(*chosenCamera)) {
        return UsageError(context,
                          "--camera must be demo, file:PATH, http://HOST:PORT/INDEX, "
                          "/dev/videoN or VID:PID[:INDEX]");
    }
    // Without --count, one capture is made. For example, --count 0 or --count 100001 is a usage
    // error.
    const auto count = ParseInteger(arguments->Value("count").value_or("1"), 1, 100000);
    if (!count)
        return UsageError(context, "--count must be a number from 1 to 100000");

    // The result is not checked: on failure the run goes on with whatever the record holds.
    SystemSettings settings;
    LoadCommandSettings(context, settings);
    // Without --camera, the document camera Sys.ini names, else the virtual one.
    const std::string source =
        chosenCamera.value_or(settings.DocCamera.empty() ? "demo" : settings.DocCamera);
    // The options apply to each capture's working copy; Sys.ini keeps its own values.
    SystemSettings adjusted = settings;
    // Applying the options to the copy here rejects bad options before the camera is opened. It
    // also yields the values this function reads, such as the crop type and whether pages are
    // collected.
    if (!ApplyProcessingOptions(*arguments, adjusted, error, CropDefault::FromSettings))
        return UsageError(context, error);
    // The storage folder is set up from the unchanged settings and the current time.
    if (!SetUpEffectiveFolder(settings, NameClock::Now())) {
        ReportFailure(context, settings.effectiveFolder, "the storage folder cannot be created");
        return kExitSomeFailed;
    }

    OpenedCamera camera = OpenCamera(source);
    if (!camera.facade) {
        ReportFailure(context, source, camera.error.empty() ? "cannot open" : camera.error);
        return kExitSomeFailed;
    }
    // A USB camera starts at the stored document size, else at its largest compressed size.
    if (auto* usb = dynamic_cast<CUSBCamra*>(camera.facade->MainSource())) {
        const DeviceDescriptor& stored = settings.documentDevice;
        StartAtCaptureSize(*usb, stored.captureWidth, stored.captureHeight, settings.MJPGMODE);
    }
    if (!camera.facade->Run()) {
        ReportFailure(context, source, "the camera does not start");
        return kExitSomeFailed;
    }
    FacadeCaptureSource document(*camera.facade);
    // When CUTPAGETYPE is 2, the document source's crop rectangle is replaced by customCropRect,
    // passed as left, top, right, bottom.
    if (adjusted.CUTPAGETYPE == 2) {
        const EdgeRect& box = adjusted.customCropRect;
        document.OverrideCropRect({box.left, box.top, box.right, box.bottom});
    }

    // Questions raised during a capture, such as the free-naming prompt, go through this port to
    // the terminal.
    ConsoleUiPort ui = ConsoleUiPort::OnTerminal();
    CaptureCommandInputs inputs;
    inputs.devices.document = &document;
    inputs.ui = &ui;
    // One stage for the whole run: a separator sheet's folder holds for the captures after it.
    CBarcodeStage barcodes(ui);
    inputs.barcodeStage = &barcodes;
    inputs.grab.firstFrameWait = kFirstFrameWait;
    // With a merge or a multi-page file asked for, the pages are collected over the run and
    // finished at its end, as the collector windows do on OK.
    const bool collecting = CollectsCaptures(adjusted);
    // The collection is always constructed. It only receives pages through followUp, and is only
    // finished, when CollectsCaptures is true.
    RunCollection collection(adjusted, ui);
    if (collecting)
        inputs.followUp = &collection;
    // RunCapture gets the unchanged settings and calls this hook on its working copy, so the
    // options reach every capture of the loop.
    inputs.overrides = [&arguments](SystemSettings& working) {
        std::string ignored;  // validated above
        ApplyProcessingOptions(*arguments, working, ignored, CropDefault::FromSettings);
    };

    ProgressBar progress = ProgressBar::OnStandardError("capture", static_cast<size_t>(*count));
    bool anyFailed = false;
    // The loop stops at the first capture whose outcome is not Saved, and the later captures are
    // not attempted. Save failures and an unsaved settings file are reported and counted, but the
    // loop continues.
    for (int i = 0; i < *count; ++i) {
        const CaptureReport report = RunCapture(settings, inputs);
        // The progress line is cleared before anything is printed so output is not mixed into it.
        // It advances only after the capture's results are reported.
        progress.Clear();
        if (report.outcome != CaptureOutcome::Saved) {
            ReportFailure(context, source, OutcomeReason(report.outcome));
            anyFailed = true;
            break;
        }
        // While collecting, the captured pages are not the final files, so their paths are not
        // printed; the files written by Finish are printed instead.
        if (!collecting) {
            for (const auto& path : report.saved)
                context.out << path.string() << '\n';
            context.out.flush();
        }
        for (const SaveFailure& failure : report.failures) {
            ReportFailure(context, source, failure.message);
        }
        anyFailed |= !report.failures.empty();
        if (!report.settingsSaved) {
            ReportFailure(context, settings.File().Path().string(),
                          "the settings cannot be saved; the next index is not stored");
            anyFailed = true;
        }
        progress.Advance();
    }
    // The camera is stopped before the collection is finished. This also happens when the loop
    // broke early, so the pages captured before a failure are still finished.
    camera.facade->Stop();
    // Notes are only printed and leave the status alone; any problem makes the status 1.
    if (collecting) {
        const RunCollectionOutcome outcome = collection.Finish();
        for (const auto& path : outcome.written)
            context.out << path.string() << '\n';
        context.out.flush();
        for (const std::string& note : outcome.notes)
            context.err << "lumigrab-cli: " << note << '\n';
        for (const std::string& problem : outcome.problems)
            context.err << "lumigrab-cli: " << problem << '\n';
        anyFailed |= !outcome.problems.empty();
    }
    return anyFailed ? kExitSomeFailed : kExitSuccess;
}

const std::string kCaptureHelp =
    std::string(
        "[--config FILE] capture [--camera SRC] [--count N] [OPTIONS]\n"
        "\n"
        "Runs the capture command on a camera, as the capture button "
        "of the desktop program\n"
        "does: the page is processed with the settings of Sys.ini and "
        "the options given,\n"
        "saved in the storage folder (FOLDPATH, with a date sub-folder "
        "when DATEFOLDER is\n"
        "on) under the naming rule of Sys.ini, and the index advances "
        "in Sys.ini. Prints\n"
        "each written path. Waits up to 10 seconds for the camera's "
        "first frame.\n"
        "With the merge (MERGE) or a multi-page file (PDFORTIF 1 TIF, 2 PDF) on, the\n"
        "pages are collected over the run and finished at its end: files merged in\n"
        "pairs, a last file without a partner written alone; one document of all pages\n"
        "(of the merged pages when both are on). Pages are removed unless SRC is on.\n"
        "Prints the collected files.\n"
        "Exit status: 0 all done, 1 a capture or a file failed, 2 "
        "usage error.\n"
        "\n"
        "  --camera SRC       demo (the virtual document camera, the "
        "default), file:PATH\n"
        "                     (a picture, or a folder of pictures), "
        "http://HOST:PORT/INDEX,\n"
        "                     /dev/videoN or VID:PID[:INDEX]; without it, [Device]\n"
        "                     DocCamera of Sys.ini when set\n"
        "  --count N          capture N times in a row (default 1)\n") +
    kProcessingOptionsHelp;

}  // namespace

extern const Command kCaptureCommand;
const Command kCaptureCommand{
    "capture",
    "run the capture command on a camera with the settings; print each written "
    "path",
    kCaptureHelp,
    RunCaptureCommand,
};

}  // namespace lumigrab::cli
