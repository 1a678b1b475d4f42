// lumigrab-cli barcode: the codes the barcode stage of a capture finds in image files.
#include "cli/Arguments.h"
#include "cli/BarcodeLine.h"
#include "cli/Command.h"
#include "imaging/ImageFileReader.h"
#include "recognition/BarcodeJson.h"
#include "recognition/RecognizeBarcodes.h"

#include <array>
#include <string>

namespace lumigrab::cli {
namespace {

// The only option, --json, is a flag that takes no value. ParseArguments checks the arguments
// against this list.
constexpr std::array kOptions = {
    OptionSpec{"json"},
};

// Reads the inputs in order. An unreadable input is named on standard error and sets exit status
// 1, but the remaining inputs are still read. Without --json, each image's codes are printed as
// soon as it is done; with --json, the codes of all images are gathered and printed once at the
// end.
int RunBarcode(CommandContext& context, std::span<const std::string> args) {
    std::string error;
    const std::optional<ParsedArguments> parsed = ParseArguments(args, kOptions, error);
    if (!parsed)
        return UsageError(context, error);
    if (parsed->Positional().empty())
        return UsageError(context, "no input files");
    const bool json = parsed->Has("json");

    int status = kExitSuccess;
    BarcodeList all;
    for (const std::string& input : parsed->Positional()) {
        std::string reason;
        // An empty picture means the load failed, and reason then says why.
        const cv::Mat picture = LoadImageFile(input, ImageChannels::Own, reason);
        if (picture.empty()) {
            ReportFailure(context, input, reason);
            status = kExitSomeFailed;
            continue;
        }
        BarcodeList codes;
        ReadImageBarcodes(picture, false, codes);
        if (json) {
            // The codes are appended instead of printed, so the single JSON text keeps the input
            // order.
            all.insert(all.end(), codes.begin(), codes.end());
            continue;
        }
        for (size_t code = 0; code < BarcodeCount(codes); ++code) {
            context.out << BarcodeLineText(BarcodeType(codes, code)) << '\t'
                        << BarcodeLineText(BarcodeData(codes, code)) << '\n';
        }
        // Flushing after each image lets a reader of the pipe see a file's lines before the next
        // file is decoded.
        context.out.flush();
    }
    if (json)
        context.out << BuildBarcodeJson(all).value_or("{\"Code\":[]}") << '\n';
    return status;
}

}  // namespace

extern const Command kBarcodeCommand;
const Command kBarcodeCommand{
    "barcode",
    "print the barcodes and QR codes found in each image",
    "barcode [--json] INPUT...\n"
    "\n"
    "Reads the barcodes and QR codes in each image file as the barcode stage of a capture\n"
    "does and prints one line per code, in input order:\n"
    "  TYPE<TAB>TEXT\n"
    "TYPE is the symbology (EAN-13, CODE-128, QR-Code, ...). In TEXT a newline, a tab and a\n"
    "backslash are written \\n, \\t and \\\\, any other control character and any byte that\n"
    "is not UTF-8 as \\xNN.\n"
    "  --json  instead, one JSON text with the codes of all inputs, as the barcode text\n"
    "          file holds them: {\"Code\":[{\"TYPE\":\"TEXT\"},...]}, the texts exact (a byte\n"
    "          that is not UTF-8 as the escape \\udcNN); {\"Code\":[]} when none is found\n"
    "Exit status 1 when an input cannot be read (named on standard error).\n",
    RunBarcode,
};

}  // namespace lumigrab::cli
