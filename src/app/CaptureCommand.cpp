#include "app/CaptureCommand.h"

#include "app/CollectorTexts.h"
#include "app/NameRules.h"
#include "app/StandardPaths.h"
#include "output/ImageFileWriter.h"
#include "output/PdfDocument.h"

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

// Each saved image becomes ⟨image without extension⟩.pdf, shown in the strip with the image's
// picture; the image is removed once its PDF is written. An image whose PDF cannot be written
// stays, so nothing taken is lost.
void TurnIntoPdfs(CaptureReport& report, ICaptureFollowUp* followUp) {
    for (const std::filesystem::path& image : report.saved) {
        std::filesystem::path pdf = image;
        pdf.replace_extension(".pdf");
        PdfDocument document;
        std::string error;
        if (!document.AddImagePage(image, error)) {
            report.failures.push_back({pdf, pdf.string() + ": " + error});
            continue;
        }
        if (!document.Save(pdf, error)) {
            report.failures.push_back({pdf, error});
            continue;
        }
        report.pdfs.push_back(pdf);
        if (followUp)
            followUp->AddThumbnail(pdf, image);
        std::error_code ignored;
        std::filesystem::remove(image, ignored);
    }
}

// Each picture is written to a print file beside the captures, printed and removed again. The
// print file is claimed: another station copying into the same folder in the same second never
// has its print file replaced (its printer would get our picture); the name moves on instead.
void PrintPictures(const std::vector<cv::Mat>& images, const SystemSettings& working,
                   const NameClock& clock, const PrintImageFile& print, CaptureReport& report) {
    const std::filesystem::path chosen = TempBasePath(working.effectiveFolder, clock);
    ImageWriteOptions options;
    options.policy = ReplacePolicy::ClaimNew;
    const ImageFileWriter writer(options);
    for (const cv::Mat& image : images) {
        std::filesystem::path printFile;
        std::string error;
        WriteStatus status = WriteStatus::NameTaken;
        for (int attempt = 0; attempt < kUnusedNameAttempts && status == WriteStatus::NameTaken;
             ++attempt) {
            printFile = UnusedBasePath(chosen);
            printFile += ".bmp";
            status = writer.Write(printFile, image, ImageWriterKind::ByExtension, &error);
        }
        if (status != WriteStatus::Written) {
            report.failures.push_back(
                {printFile, error.empty() ? printFile.string() + ": no free name" : error});
            continue;
        }
        if (print)
            print(working, printFile);
        std::error_code ignored;
        std::filesystem::remove(printFile, ignored);
    }
    report.outcome = CaptureOutcome::Printed;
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
    // Capture as PDF and Copy are the document camera's commands.
    if (inputs.kind != CaptureKind::Images && !devices.document)
        return report;
    IUiPort& ui = *inputs.ui;
    if (inputs.kind == CaptureKind::Pdf && settings.MERGE) {
        ui.ShowMessage(NoPdfForMergeText(settings.Current), "", MessageIcon::Error);
        report.outcome = CaptureOutcome::MergeRefused;
        return report;
    }

    if (settings.Play) {
        if (const std::filesystem::path sound = ShutterSoundFile(); !sound.empty()) {
            ui.PlaySound(sound);
        }
    }

    SystemSettings working = settings;
    if (inputs.overrides)
        inputs.overrides(working);

    const NameClock clock = inputs.clock();
    if (inputs.kind == CaptureKind::Copy) {
        const std::vector<cv::Mat> images = GrabAndProcess(working, devices, inputs.grab);
        settings.customCropRect = working.customCropRect;
        if (images.empty()) {
            report.outcome = CaptureOutcome::NoImages;
            return report;
        }
        PrintPictures(images, working, clock, inputs.print, report);
        return report;
    }
    // PDF pages are made from the default format (JPEG, TIF in black-and-white mode).
    if (inputs.kind == CaptureKind::Pdf)
        working.IMG_FORMAT = 0;
    const bool collecting = CollectsCaptures(working);
    if (!collecting && working.TypeofImageName == kNamingFixedPrefix &&
        CheckChosenName(working.PREFIX, kIndexDigitBytes) != NameCheck::Accepted) {
        ui.ShowMessage(IllegalPrefixText(working.Current), "", MessageIcon::Error);
        report.outcome = CaptureOutcome::PrefixRefused;
        return report;
    }
    const std::optional<std::string> askedExtension =
        inputs.kind == CaptureKind::Pdf ? std::optional<std::string>("PDF") : std::nullopt;
    report.basePath = collecting ? TempBasePath(working.effectiveFolder, clock)
                                 : MakeFilePath(NamingInputsOf(working), ui, askedExtension, clock);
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
        // Capture as PDF with the multi-page TIF ticked keeps its images under their temporary
        // names: they join neither the TIF nor a PDF.
        const bool joins = !(inputs.kind == CaptureKind::Pdf && working.PDFORTIF == 1);
        if (joins && inputs.followUp && !report.saved.empty()) {
            CollectedCapture capture{report.saved, saver.BarcodeNames(), NamingInputsOf(working),
                                     clock};
            capture.naming.index = claim.index;
            inputs.followUp->CollectSaved(capture);
        }
    } else if (inputs.kind == CaptureKind::Pdf) {
        TurnIntoPdfs(report, inputs.followUp);
    } else {
        ShowThumbnails(report.saved, saver, inputs.followUp);
    }

    return report;
}

}  // namespace lumigrab
