// lumigrab-cli ocr: the text of document images read by the OCR engine, as UTF-8.
#include "app/StandardPaths.h"
#include "cli/Arguments.h"
#include "cli/Command.h"
#include "cli/ProgressBar.h"
#include "imaging/ImageFileReader.h"
#include "recognition/DocOcr.h"
#include "recognition/OcrText.h"

#include <array>
#include <filesystem>
#include <string>

namespace lumigrab::cli {
namespace {

// Default template file name, looked up by DefaultDataFile only when --template is not given.
constexpr const char* kTemplateName = "OCR_RLDA_LN_Gra.tpl";
// Steps of the progress bar per input.
constexpr std::size_t kStepsPerPage = 100;

// The one option of ocr: --template takes a value and has no one-letter form, where process gives
// 'o' for --out.
constexpr std::array kOptions = {
    OptionSpec{"template", 0, true},
};

// A data file beside the program, else in the installed data folder.
std::filesystem::path DefaultDataFile(const char* name) {
    // With an error_code, is_regular_file reports an unreadable or missing path as false instead
    // of throwing, so such a folder is just skipped.
    std::error_code error;
    // The folder of the executable is tried first and the build-time data folder second; an empty
    // folder path is never joined with the name.
    for (const std::filesystem::path& folder :
         {ExecutableFolder(), std::filesystem::path(LUMIGRAB_DATA_DIR)}) {
        if (!folder.empty() && std::filesystem::is_regular_file(folder / name, error))
            return folder / name;
    }
    // When neither folder holds the file, the path beside the program is still returned, so the
    // later load fails and names that path.
    return ExecutableFolder() / name;
}

// The engine ends lines with CR LF; a terminal and a text file on Linux want LF.
std::string WithUnixLineEnds(std::string text) {
    // Every CR is removed, including a lone one that is not part of a CR LF pair.
    std::erase(text, '\r');
    return text;
}

// Parses the arguments, loads the template (and word list when needed) once, then reads each input
// in order and prints one UTF-8 block per input on standard output. A page that cannot be read
// marks the run as failed, but the loop continues.
int RunOcr(CommandContext& context, std::span<const std::string> args) {
    std::string error;
    // Unknown options or a missing option value come back as a usage error, exit 2.
    const std::optional<ParsedArguments> parsed = ParseArguments(args, kOptions, error);
    if (!parsed)
        return UsageError(context, error);
    if (parsed->Positional().empty())
        return UsageError(context, "no input files");
    // The default lookup runs even when --template is given, because value_or evaluates its
    // argument; only its result is discarded.
    const std::string templatePath =
        parsed->Value("template").value_or(DefaultDataFile(kTemplateName).string());

    ocr::CDocOCR engine;
    // Without a template no input is read at all; the run ends with exit 1 after naming the
    // template path.
    if (!engine.Initialize(templatePath)) {
        ReportFailure(context, templatePath, "the OCR template cannot be loaded");
        return kExitSomeFailed;
    }
    // A template given elsewhere reads with the program's own word list.
    if (!engine.HasWordList())
        engine.LoadWordList(DefaultDataFile(ocr::CDocOCR::kWordListName).string());
    const std::vector<std::string>& inputs = parsed->Positional();
    // The bar counts 100 steps per input, so the engine's fractional progress can move it within a
    // page: three inputs give a total of 300.
    ProgressBar progress = ProgressBar::OnStandardError("ocr", inputs.size() * kStepsPerPage);
    int status = kExitSuccess;
    for (std::size_t page = 0; page < inputs.size(); ++page) {
        const std::string& input = inputs[page];
        // First step of this input on the bar: the input at index 2 starts at step 200.
        const std::size_t pageStart = page * kStepsPerPage;
        const cv::Mat image = LoadImageFile(input, ImageChannels::Own, error);
        std::string text;
        // An unreadable input is reported and leaves `text` empty, yet an empty line is still
        // printed below, so the output keeps one block per input.
        if (image.empty()) {
            progress.Clear();
            ReportFailure(context, input, error);
            status = kExitSomeFailed;
        } else {
            // The engine's fraction maps into this page's steps: 0.37 on the input at index 1
            // gives target 137. The bar only moves forward, so a smaller fraction than already
            // shown is ignored.
            const ocr::OcrProgressCallback advance = [&](double fraction, const std::string&) {
                const auto target = pageStart + static_cast<std::size_t>(fraction * kStepsPerPage);
                if (target > progress.Done())
                    progress.Advance(target - progress.Done());
                return 0;
            };
            engine.Recognize(image, text, advance, false);
        }
        // Tops the bar up to the end of this page: at 150 on index 1 it advances 200 - 150 = 50.
        // When Done() is already past the page end, the min makes the advance 0.
        progress.Advance(pageStart + kStepsPerPage -
                         std::min(progress.Done(), pageStart + kStepsPerPage));
        // The bar line is erased before the text goes out, so the recognised text never shares a
        // line with it.
        progress.Clear();
        // A page without any text region gives an empty line.
        context.out << WithUnixLineEnds(ocr::GbkToUtf8(text)) << '\n';
        // Flushed per input, so each page's text appears as soon as it is read.
        context.out.flush();
    }
    return status;
}

}  // namespace

// A const object at namespace scope has internal linkage. The extern declaration gives kOcrCommand
// external linkage, so the command table in another file can refer to it.
extern const Command kOcrCommand;
// Name, one-line summary, help text shown after "Usage: lumigrab-cli ", and the function that runs
// the command.
const Command kOcrCommand{
    "ocr",
    "print the text of each document image (Chinese and English)",
    "ocr [--template FILE] INPUT...\n"
    "\n"
    "Reads the printed text of each image file and prints it as UTF-8, one block per input\n"
    "followed by a line end; lines of the page in reading order, lines side by side on one\n"
    "row joined by six blanks. A page without text gives an empty line. A progress bar is\n"
    "drawn on standard error when it is a terminal.\n"
    "  --template FILE  the character template (default: OCR_RLDA_LN_Gra.tpl beside the\n"
    "                   program, else in the installed data folder)\n"
    "The Chinese language model OCR_LM_zh.dat and the English word list OCR_WORDS_en.txt are\n"
    "read from the template's folder when they are there (the word list else from beside the\n"
    "program).\n"
    "Exit status 1 when the template or an input cannot be read (named on standard error).\n",
    RunOcr,
};

}  // namespace lumigrab::cli
