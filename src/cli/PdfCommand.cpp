// lumigrab-cli pdf: image files in, one PDF out, one page per input in the order given.
#include "cli/Arguments.h"
#include "cli/Command.h"
#include "cli/ExplicitOutput.h"
#include "cli/PageInputs.h"
#include "output/PdfDocument.h"

#include <filesystem>
#include <string>

namespace lumigrab::cli {
namespace {

// Checks the output path against the inputs, adds every readable input as a page, then saves and
// prints the path. Each step that fails ends the command with its own message.
int RunPdf(CommandContext& context, std::span<const std::string> args) {
    std::string error;
    // Expects -o OUT.pdf and at least one input; the hint text is used in the usage message.
    const auto arguments = ParseOutputAndInputs(args, "-o OUT.pdf", error);
    if (!arguments)
        return UsageError(context, error);
    const std::string& out = arguments->out;
    const std::vector<std::string>& inputs = arguments->inputs;
    // A rejected output path ends with exit 1; no message is printed here.
    const auto target = CheckExplicitOutput(context, out, inputs);
    if (!target)
        return kExitSomeFailed;

    PdfDocument document;
    const PageInputsResult added =
        AddInputPages(context, "pdf", inputs, [&](const std::string& input, std::string& failure) {
            std::string reason;
            if (document.AddImagePage(input, reason))
                return PageOutcome::Added;
            // The failure text takes the "FILE: REASON" form that AddInputPages prints after
            // "lumigrab-cli: ".
            failure = input + ": " + reason;
            return PageOutcome::InputFailed;
        });
    // When every input failed there is no page, and no file is written; each input's failure was
    // already reported in the loop.
    if (document.PageCount() == 0) {
        ReportFailure(context, out, "no input could be read; nothing written");
        return kExitSomeFailed;
    }
    // The document is saved to the path the check returned, while the path printed on success is
    // `out` exactly as given.
    if (!document.Save(*target, error)) {
        context.err << "lumigrab-cli: " << error << '\n';  // names the file already
        return kExitSomeFailed;
    }
    context.out << out << '\n';
    // A PDF written with some inputs left out still ends with exit 1.
    return added.anyInputFailed ? kExitSomeFailed : kExitSuccess;
}

// Help text of pdf, printed after "Usage: lumigrab-cli ".
constexpr std::string_view kPdfHelp =
    "pdf -o OUT.pdf INPUT...\n"
    "\n"
    "Writes one PDF with one page per input image, in the order given, and prints its\n"
    "path. JPEG files are embedded unchanged, one-bit TIF files as CCITT images, other\n"
    "images as JPEG; a page is as many points as the image has pixels (scaled down to\n"
    "the format's 14400-point limit for larger images). Inputs that cannot be read are\n"
    "named on standard error with the reason and left out; the other pages are written.\n"
    "Exit status: 0 all done, 1 some inputs failed, 2 usage error.\n"
    "\n"
    "  -o, --out OUT.pdf  the PDF to write (its folder is created when missing); a link\n"
    "                     is followed; never one of the inputs, a folder or a device\n";

}  // namespace

// External linkage for the const command object, as for the other commands.
extern const Command kPdfCommand;
const Command kPdfCommand{
    "pdf",
    "combine image files into one PDF, one page per input",
    kPdfHelp,
    RunPdf,
};

}  // namespace lumigrab::cli
