// lumigrab-cli detect: the document outlines the capture would cut, per image file.
#include "cli/Arguments.h"
#include "cli/Command.h"
#include "imaging/DocumentDetection.h"
#include "imaging/ImageFileReader.h"
#include "imaging/OutlineGeometry.h"
#include "imaging/Perspective.h"

#include <array>
#include <vector>

namespace lumigrab::cli {
namespace {

// Both options are flags that take no value.
constexpr std::array kOptions = {
    OptionSpec{"multi"},
    OptionSpec{"deformation"},
};

// Returns the four corners of an outline, clockwise from the top-left. With deformation it first
// tries the perspective cut. An empty transform means that cut failed, and the corners of the
// rotated rectangle are used instead.
std::array<cv::Point2f, 4> OutlineCorners(const cv::Mat& picture, const cv::RotatedRect& outline,
                                          bool deformation) {
    if (deformation) {
        const PerspectiveCut cut = BuildPerspective(picture, outline);
        if (!cut.transform.empty())
            return ClockwiseFromTopLeft(cut.corners);
    }
    return ClockwiseFromTopLeft(RotatedRectCornerPoints(outline));
}

// Prints "INPUT<TAB>x,y x,y x,y x,y", with each coordinate rounded by cvRound; for example, (10.6,
// 3.2) becomes 11,3. A space comes before every corner except the first.
void PrintOutline(std::ostream& out, const std::string& input,
                  const std::array<cv::Point2f, 4>& corners) {
    out << input << '\t';
    for (size_t i = 0; i < corners.size(); ++i) {
        out << (i ? " " : "") << cvRound(corners[i].x) << ',' << cvRound(corners[i].y);
    }
    out << '\n';
}

// Loads each input, finds one document (or several with --multi) and prints one line per outline.
// An unreadable input is reported and sets exit status 1, while the loop moves on to the next
// input.
int RunDetect(CommandContext& context, std::span<const std::string> args) {
    std::string error;
    const std::optional<ParsedArguments> parsed = ParseArguments(args, kOptions, error);
    if (!parsed)
        return UsageError(context, error);
    if (parsed->Positional().empty())
        return UsageError(context, "no input files");
    const bool multi = parsed->Has("multi");
    const bool deformation = parsed->Has("deformation");

    int status = kExitSuccess;
    for (const std::string& input : parsed->Positional()) {
        std::string reason;
        // The picture as the user sees it: upright by its EXIF orientation.
        const cv::Mat picture = LoadImageFile(input, ImageChannels::Bgr, reason);
        if (picture.empty()) {
            ReportFailure(context, input, reason);
            status = kExitSomeFailed;
            continue;
        }
        std::vector<cv::RotatedRect> outlines;
        if (multi) {
            DetectDocuments(picture, {}, outlines);
        } else if (cv::RotatedRect document; DetectDocument(picture, {}, document)) {
            outlines.push_back(document);
        }
        // A readable input with no outline gets a single "none" line, so every readable input
        // produces at least one line.
        if (outlines.empty())
            context.out << input << "\tnone\n";
        for (const cv::RotatedRect& outline : outlines) {
            PrintOutline(context.out, input, OutlineCorners(picture, outline, deformation));
        }
        // Flushing per input lets a consumer see each file's lines as soon as they are ready.
        context.out.flush();
    }
    return status;
}

}  // namespace

extern const Command kDetectCommand;
const Command kDetectCommand{
    "detect",
    "print the outline of the document found in each image",
    "detect [--multi] [--deformation] INPUT...\n"
    "\n"
    "Finds the document in each image file as the automatic crop does and prints one line\n"
    "per document:\n"
    "  INPUT<TAB>x1,y1 x2,y2 x3,y3 x4,y4\n"
    "the corners of its outline in pixels of the picture as shown (EXIF orientation\n"
    "applied), clockwise from the top-left one; or INPUT<TAB>none when there is no document.\n"
    "  --multi        several documents lying apart: one line for each\n"
    "  --deformation  the corners refined along the document's real edges, as the\n"
    "                 perspective correction uses them\n"
    "Exit status 1 when an input cannot be read (named on standard error).\n",
    RunDetect,
};

}  // namespace lumigrab::cli
