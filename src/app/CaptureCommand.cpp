#include "app/CaptureCommand.h"

#include "app/NameRules.h"
#include "app/StandardPaths.h"

#include <system_error>

namespace lumigrab {
namespace {

constexpr const char* kShutterSound = "paizhao.wav";

// The shutter sound beside the program, else in the installed data folder; nothing when the
// product ships none.
std::filesystem::path ShutterSoundFile() {
    std::error_code error;
    for (const std::filesystem::path& folder :
         {ExecutableFolder(), std::filesystem::path(LUMIGRAB_DATA_DIR)}) {
        if (folder.empty())
            continue;
        const std::filesystem::path file = folder / kShutterSound;
        if (std::filesystem::is_regular_file(file, error))
            return file;
    }
    return {};
}

void ShowThumbnails(const std::vector<std::filesystem::path>& saved, const CImageSaver& saver,
                    ICaptureFollowUp* followUp) {
    if (!followUp)
        return;
    for (const std::filesystem::path& file : saved)
        followUp->AddThumbnail(file, saver.DisplayImageFor(file));
}

}  // namespace

bool CollectsCaptures(const SystemSettings& settings) {
    return settings.MERGE || settings.PDFORTIF != 0;
}

NamingInputs NamingInputsOf(const SystemSettings& settings) {
    NamingInputs inputs;
    inputs.effectiveFolder = settings.effectiveFolder;
    inputs.rule = settings.TypeofImageName;
    inputs.prefix = settings.PREFIX;
    inputs.index = settings.INDEX;
    inputs.imageFormat = settings.IMG_FORMAT;
    inputs.color = settings.COLOR;
    inputs.language = settings.Current;
    return inputs;
}

bool SetUpEffectiveFolder(SystemSettings& settings, const NameClock& clock) {
    const std::filesystem::path effective =
        EffectiveFolder(settings.FOLDPATH, settings.DATEFOLDER, clock);
    settings.effectiveFolder = effective.string();
    std::error_code error;
    return PrepareStorageFolders(settings.FOLDPATH, effective) &&
           std::filesystem::is_directory(effective, error);
}

CaptureReport RunCapture(SystemSettings& settings, const CaptureCommandInputs& inputs) {
    CaptureReport report;
    const CaptureDevices& devices = inputs.devices;
    if (!devices.document && !devices.portrait && !devices.additional)
        return report;
    IUiPort& ui = *inputs.ui;

    if (settings.Play) {
        if (const std::filesystem::path sound = ShutterSoundFile(); !sound.empty()) {
            ui.PlaySound(sound);
        }
    }

    SystemSettings working = settings;
    if (inputs.overrides)
        inputs.overrides(working);

    const NameClock clock = inputs.clock();
    const bool collecting = CollectsCaptures(working);
    if (!collecting && working.TypeofImageName == kNamingFixedPrefix &&
        CheckChosenName(working.PREFIX, kIndexDigitBytes) != NameCheck::Accepted) {
        ui.ShowMessage(IllegalPrefixText(working.Current), "", MessageIcon::Error);
        report.outcome = CaptureOutcome::PrefixRefused;
        return report;
    }
    report.basePath = collecting ? TempBasePath(working.effectiveFolder, clock)
                                 : MakeFilePath(NamingInputsOf(working), ui, std::nullopt, clock);
    if (report.basePath.empty()) {
        report.outcome = CaptureOutcome::Cancelled;
        return report;
    }
    // A typed name may replace a file on purpose (the dialog asked); any other name never
    // replaces an existing file: the saver moves it to the next free name.
    const bool confirmedName = settings.TypeofImageName == kNamingFree && !collecting;
    if (confirmedName)
        settings.freeName = report.basePath.filename().string();

    const std::vector<cv::Mat> images = GrabAndProcess(working, devices, inputs.grab);
    settings.customCropRect = working.customCropRect;
    if (images.empty()) {
        report.outcome = CaptureOutcome::NoImages;
        return report;
    }

    // The index moves once per capture that produced images. It is taken from Sys.ini under
    // its lock only now, so parallel captures of one station never share a number.
    const IndexClaim claim = settings.AdvanceIndex();
    report.settingsSaved = claim.stored;
    if (settings.TypeofImageName == kNamingFixedPrefix && !collecting) {
        report.basePath = report.basePath.parent_path() / NumberedName(working.PREFIX, claim.index);
    }

    CImageSaver saver(settings.Current);
    saver.SetSettings(working);
    saver.SetBarcodeStage(inputs.barcodeStage);
    saver.SetReplaceConfirmed(confirmedName);
    saver.SaveImages(images, report.basePath, report.saved);
    report.failures = saver.Failures();
    report.outcome = CaptureOutcome::Saved;

    if (collecting) {
        if (inputs.followUp && !report.saved.empty()) {
            CollectedCapture capture{report.saved, saver.BarcodeNames(), NamingInputsOf(working),
                                     clock};
            capture.naming.index = claim.index;
            inputs.followUp->CollectSaved(capture);
        }
    } else {
        ShowThumbnails(report.saved, saver, inputs.followUp);
    }

    return report;
}

}  // namespace lumigrab
