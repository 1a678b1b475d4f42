// lumigrab-cli merge: two image files on one page (e.g. both sides of an identity card), one
// above the other or side by side, written as a capture would be.
#include "cli/Arguments.h"
#include "cli/Command.h"
#include "cli/CommandSettings.h"
#include "cli/ExplicitOutput.h"
#include "imaging/Merge.h"
#include "output/ImageFileWriter.h"

#include <array>
#include <limits>
#include <string>

namespace lumigrab::cli {
namespace {

// Writes the merged page at the checked output file, which is BASE.jpg or BASE.tif itself or,
// when that is a link, the file the link leads to.
class TargetWriter : public IMergeWriter {
public:
    // Holds the already checked output path. Each write method ignores the path it is given, so
    // the page is written exactly at that target.
    TargetWriter(std::filesystem::path target, ImageWriteOptions options)
        : target_(std::move(target)), writer_(options) {}

    std::filesystem::path WriteJpeg(const cv::Mat& image, const std::filesystem::path&,
                                    std::string* error) const override {
        return Write(image, ImageWriterKind::Jpeg, error);
    }
    std::filesystem::path WriteBilevelTif(const cv::Mat& image, const std::filesystem::path&,
                                          std::string* error) const override {
        return Write(image, ImageWriterKind::BilevelTif, error);
    }

private:
    // Returns the target after a successful write, and an empty path otherwise.
    std::filesystem::path Write(const cv::Mat& image, ImageWriterKind kind,
                                std::string* error) const {
        return writer_.Write(target_, image, kind, error) == WriteStatus::Written
                   ? target_
                   : std::filesystem::path();
    }

    std::filesystem::path target_;
    ImageFileWriter writer_;
};

// Checks the arguments, then loads Sys.ini for JPEG quality, resolution and colour mode. It then
// checks the output against both inputs and only then merges, so nothing is written until every
// check has passed.
int RunMerge(CommandContext& context, std::span<const std::string> args) {
    static constexpr std::array kSpecs = {
        OptionSpec{"out", 'o', true},
        OptionSpec{"side-by-side", 0, false},
        OptionSpec{"gap", 0, true},
        OptionSpec{"color", 0, true},
    };
    // A mode's position in this list becomes the COLOR value: "color" 0, "gray" 1, "bw" 2,
    // "invert" 3.
    static constexpr std::array<std::string_view, 4> kColours = {"color", "gray", "bw", "invert"};
    std::string error;
    const auto arguments = ParseArguments(args, kSpecs, error);
    if (!arguments)
        return UsageError(context, error);
    const auto out = arguments->Value("out");
    // An empty value is refused as well; for example, -o '' would name a file called just ".jpg".
    if (!out || out->empty())
        return UsageError(context, "-o BASE is required");
    // Any other number of inputs, for example one or three, is a usage error.
    if (arguments->Positional().size() != 2)
        return UsageError(context, "exactly two input files are needed");
    // Without --gap, the two images touch.
    int gap = 0;
    if (const auto text = arguments->Value("gap")) {
        const auto value = ParseInteger(*text, 0, 100000);
        if (!value)
            return UsageError(context, "--gap must be a number of pixels from 0 to 100000");
        gap = *value;
    }

    SystemSettings settings;
    LoadCommandSettings(context, settings);
    // The mode given here replaces COLOR only in this loaded record, after the settings file has
    // been loaded.
    if (const auto colour = arguments->Value("color")) {
        const auto* found = std::find(kColours.begin(), kColours.end(), *colour);
        if (found == kColours.end())
            return UsageError(context, "--color must be color, gray, bw or invert");
        settings.COLOR = static_cast<int>(found - kColours.begin());
    }

    const std::string& first = arguments->Positional()[0];
    const std::string& second = arguments->Positional()[1];
    // The colour mode decides the extension: black-and-white gives a TIF and any other mode a
    // JPEG. For example, -o page with --color gray writes page.jpg.
    const bool blackAndWhite = settings.COLOR == kMergeColorBlackWhite;
    const std::string named = *out + (blackAndWhite ? ".tif" : ".jpg");
    // Both inputs are passed to the check so the page never overwrites A or B.
    const auto target = CheckExplicitOutput(context, named, {first, second});
    if (!target)
        return kExitSomeFailed;
    const TargetWriter writer(*target, {settings.JPGQuality, settings.XDPI, settings.YDPI});
    // The vertical flag is the negation of --side-by-side, so without that option B is placed
    // below A.
    if (MergeImages(first, second, *out, !arguments->Has("side-by-side"), gap, settings.COLOR,
                    writer, &error)
            .empty()) {
        context.err << "lumigrab-cli: " << error << '\n';  // names the file already
        return kExitSomeFailed;
    }
    // The printed path is BASE with its extension as named, not the file a link there may lead to.
    context.out << named << '\n';
    return kExitSuccess;
}

constexpr std::string_view kMergeHelp =
    "merge [--side-by-side] [--gap N] [--color MODE] -o BASE A B\n"
    "\n"
    "Places image A and image B on one page, B below A (or to its right with\n"
    "--side-by-side), the rest of the page white, and writes it as BASE.jpg, or as the\n"
    "one-bit Group 4 TIF BASE.tif in black-and-white mode. Prints the written path.\n"
    "JPEG quality, resolution and colour mode come from Sys.ini unless given here.\n"
    "A link at BASE.jpg (BASE.tif) is followed; the page never replaces A or B, a\n"
    "folder or a device.\n"
    "Exit status: 0 written, 1 an input could not be read or the page not written,\n"
    "2 usage error.\n"
    "\n"
    "  -o, --out BASE     path of the page without its extension\n"
    "  --side-by-side     B to the right of A instead of below it\n"
    "  --gap N            N white pixels between the two images (default 0)\n"
    "  --color color|gray|bw|invert   colour mode of the page\n";

}  // namespace

extern const Command kMergeCommand;
const Command kMergeCommand{
    "merge",
    "put two image files on one page; print the written path",
    kMergeHelp,
    RunMerge,
};

}  // namespace lumigrab::cli
