// lumigrab-cli process: image files in, processed pages out, each input as if the camera had
// taken it (crop, colour, shadow, watermark, format).
#include "app/ImageSaver.h"
#include "app/StorageLayout.h"
#include "cli/CommandSettings.h"
#include "cli/ProcessingOptions.h"
#include "cli/ProgressBar.h"
#include "imaging/ImageFileReader.h"

#include <string>
#include <vector>

namespace lumigrab::cli {
namespace {

// Reads the settings record and applies the processing options to it. Each input is then loaded,
// processed into zero or more pages, and saved under the output folder. Each written path goes to
// standard output and each failure to standard error; one failed input never stops the others.
int RunProcess(CommandContext& context, std::span<const std::string> args) {
    // The shared processing options are copied, and --out / -o is added for this command only.
    std::vector<OptionSpec> specs(ProcessingOptionSpecs().begin(), ProcessingOptionSpecs().end());
    specs.push_back({"out", 'o', true});
    std::string error;
    const auto arguments = ParseArguments(args, specs, error);
    if (!arguments)
        return UsageError(context, error);
    const auto out = arguments->Value("out");
    // A --out given with an empty value is a usage error, the same as a missing one.
    if (!out || out->empty())
        return UsageError(context, "--out DIR is required");
    if (arguments->Positional().empty())
        return UsageError(context, "no input files");

    SystemSettings settings;
    // Settings come from the settings file first; the options given on the command line are
    // written over them below.
    LoadCommandSettings(context, settings);
    // No crop default is passed, so CropDefault::Automatic applies: the document found, unless
    // --crop says otherwise.
    if (!ApplyProcessingOptions(*arguments, settings, error))
        return UsageError(context, error);

    // No input is read when the folder cannot be made; exit 1.
    if (!CreateFolder(*out)) {
        ReportFailure(context, *out, "the output folder cannot be created");
        return kExitSomeFailed;
    }

    const std::vector<std::string>& inputs = arguments->Positional();
    ProgressBar progress = ProgressBar::OnStandardError("process", inputs.size());
    bool anyFailed = false;
    // Clears the bar before each message and marks the run as failed; the bar is drawn again on
    // the next Advance.
    auto fail = [&](std::string_view input, std::string_view reason) {
        progress.Clear();
        ReportFailure(context, input, reason);
        anyFailed = true;
    };

    for (const std::string& input : inputs) {
        const cv::Mat image = LoadImageFile(input, ImageChannels::Bgr, error);
        if (image.empty()) {
            // Failed inputs still advance the bar, so the count always reaches the number of
            // inputs.
            fail(input, error);
            progress.Advance();
            continue;
        }
        // A fresh saver per input, so the Failures() read below come from this input's saver
        // alone.
        CImageSaver saver(settings.Current);
        saver.SetSettings(settings);
        std::vector<cv::Mat> pages;
        saver.ProcessDocument(image, pages, cv::Mat());
        // Processing can leave no page; this counts as a failure of that input.
        if (pages.empty()) {
            fail(input,
                 "nothing left to save (crop box outside the picture, or a watermark "
                 "that cannot be drawn with these settings)");
            progress.Advance();
            continue;
        }
        std::vector<std::filesystem::path> saved;
        // A name the program chooses: no existing file is replaced (an input in the output
        // folder, a page of an earlier input of the same name, another program's file); the
        // next free name is taken instead.
        saver.SaveImages(pages, std::filesystem::path(*out) / std::filesystem::path(input).stem(),
                         saved);
        // The bar is erased before the saved paths are printed, so they start on a clean line.
        progress.Clear();
        // Every saved path is printed, even when other pages of the same input failed to save.
        for (const std::filesystem::path& path : saved)
            context.out << path.string() << '\n';
        context.out.flush();
        // Each save failure of this input is reported as its own line, named after the input.
        for (const SaveFailure& failure : saver.Failures())
            fail(input, failure.message);
        progress.Advance();
    }
    return anyFailed ? kExitSomeFailed : kExitSuccess;
}

// A std::string rather than a constant expression, because it is joined with the shared option
// help when the program starts.
const std::string kProcessHelp =
    std::string(
        "process [OPTIONS] --out DIR INPUT...\n"
        "\n"
        "Processes each image file as a capture and writes the result into DIR as\n"
        "DIR/NAME.EXT (NAME_00.EXT, NAME_01.EXT, ... when --crop multi finds several\n"
        "documents), printing each written path. An existing file is never replaced:\n"
        "when NAME is taken (by an input, an earlier output or any other file), the\n"
        "next free name NAME-1, NAME-2, ... is used. Inputs that cannot be read or written\n"
        "are named on standard error with the reason; the others are still processed.\n"
        "Exit status: 0 all done, 1 some inputs failed, 2 usage error.\n"
        "\n"
        "  -o, --out DIR      output folder (created when missing)\n") +
    kProcessingOptionsHelp;

}  // namespace

// External linkage for the command object, so the command table can list it.
extern const Command kProcessCommand;
const Command kProcessCommand{
    "process",
    "process image files as captures (crop, colour, shadow, watermark); print each written path",
    kProcessHelp,
    RunProcess,
};

}  // namespace lumigrab::cli
