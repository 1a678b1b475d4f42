// lumigrab-cli tif: image files in, one multi-page TIF out, one page per input in order.
#include "cli/Arguments.h"
#include "cli/Command.h"
#include "cli/ExplicitOutput.h"
#include "cli/PageInputs.h"
#include "imaging/Merge.h"
#include "output/TifPageWriter.h"

#include <string>

namespace lumigrab::cli {
namespace {

int RunTif(CommandContext& context, std::span<const std::string> args) {
    std::string error;
    // On bad arguments `error` holds the reason, and the run ends with a usage error before any
    // file is touched.
    const auto arguments = ParseOutputAndInputs(args, "-o OUT.tif", error);
    if (!arguments)
        return UsageError(context, error);
    const std::string& out = arguments->out;
    const std::vector<std::string>& inputs = arguments->inputs;
    // `target` is what the writer opens, while `out` is what messages and the final line show. The
    // checker gets the inputs so the output can be refused before anything is read.
    const auto target = CheckExplicitOutput(context, out, inputs);
    if (!target)
        return kExitSomeFailed;

    // Failures name their file already ("FILE: REASON").
    auto report = [&](const std::string& message) {
        context.err << "lumigrab-cli: " << message << '\n';
    };
    TifPageWriter writer;
    // The document is created before any input is read, so an output that cannot be created fails
    // at once.
    if (!writer.Create(*target, &error)) {
        report(error);
        return kExitSomeFailed;
    }
    // Each input is read and appended as one page. A read failure only skips that input; an append
    // failure marks the document itself as failed.
    const PageInputsResult added =
        AddInputPages(context, "tif", inputs, [&](const std::string& input, std::string& failure) {
            const cv::Mat image = ReadImageFileChannels(input, &failure);
            if (image.empty())
                return PageOutcome::InputFailed;
            // The page was read: a failure now is the document's (a full disk, say).
            return writer.AppendPage(image, TifPageKindForImage(image), &failure)
                       ? PageOutcome::Added
                       : PageOutcome::OutputFailed;
        });
    // After an output failure the writer is never closed and no path is printed.
    if (added.outputFailed)
        return kExitSomeFailed;
    // When every input failed, no empty TIF is closed. For example, 3 unreadable inputs give 0
    // pages and exit status 1.
    if (writer.PageCount() == 0) {
        ReportFailure(context, out, "no input could be read; nothing written");
        return kExitSomeFailed;
    }
    // Closing can still fail, so the path is printed only after it succeeds.
    if (!writer.Close(&error)) {
        report(error);
        return kExitSomeFailed;
    }
    context.out << out << '\n';
    // For example, 3 inputs with 1 unreadable give a 2-page TIF, the path printed, and exit status
    // 1.
    return added.anyInputFailed ? kExitSomeFailed : kExitSuccess;
}

constexpr std::string_view kTifHelp =
    "tif -o OUT.tif INPUT...\n"
    "\n"
    "Writes one multi-page TIF with one page per input image, in the order given, and\n"
    "prints its path. Colour and grey pages are JPEG-compressed, black-and-white pages\n"
    "CCITT Group 4; every page records 200 dots per inch. Inputs that cannot be read are\n"
    "named on standard error with the reason and left out; the other pages are written.\n"
    "Exit status: 0 all done, 1 some inputs failed, 2 usage error.\n"
    "\n"
    "  -o, --out OUT.tif  the TIF to write (its folder is created when missing); a link\n"
    "                     is followed; never one of the inputs, a folder or a device\n";

}  // namespace

extern const Command kTifCommand;
const Command kTifCommand{
    "tif",
    "combine image files into one multi-page TIF",
    kTifHelp,
    RunTif,
};

}  // namespace lumigrab::cli
