/*
 * Turns the shared processing options into changes of a SystemSettings record. Choice maps a name
 * to its position in a fixed list, and that position is the numeric code stored in the setting.
 * ApplyCrop and ApplyDpi handle the two options whose values have structure. Options not given
 * leave their settings as read, except the crop, whose default the caller picks.
 */
#include "cli/ProcessingOptions.h"

#include "imaging/ProcessingChain.h"

#include <array>
#include <optional>
#include <string_view>

namespace lumigrab::cli {
namespace {

// The third field says whether the option takes a value; shadow, deformation and watermark-date
// are plain flags.
constexpr std::array kSpecs = {
    OptionSpec{"crop", 0, true},
    OptionSpec{"color", 0, true},
    OptionSpec{"shadow", 0, false},
    OptionSpec{"deformation", 0, false},
    OptionSpec{"format", 0, true},
    OptionSpec{"dpi", 0, true},
    OptionSpec{"quality", 0, true},
    OptionSpec{"noise", 0, true},
    OptionSpec{"watermark-date", 0, false},
    OptionSpec{"watermark-text", 0, true},
};

// Index of `value` among `names`, or nothing.
template <size_t N>
std::optional<int> Choice(std::string_view value, const std::array<std::string_view, N>& names) {
    // A linear search that returns the first name equal to the value, compared exactly with no
    // case folding.
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == value)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

bool ApplyCrop(const std::string& value, SystemSettings& settings, std::string& error) {
    // Cleared first, so only "multi" leaves it set. It is cleared even when the value then proves
    // invalid, but the caller stops on false.
    settings.ISMUTICUTPAGE = false;
    if (value == "none") {
        settings.CUTPAGETYPE = 0;
    } else if (value == "auto" || value == "multi") {
        settings.CUTPAGETYPE = 1;
        settings.ISMUTICUTPAGE = value == "multi";
    } else if (value.rfind("box=", 0) == 0) {
        // The text after "box=" is read as integers from 0 to 1 << 20 (1048576), for example
        // "box=10,20,300,400".
        const auto box = ParseIntegerList(std::string_view(value).substr(4), 0, 1 << 20);
        // Exactly four values are required; X and Y may be 0, but the width and height must each
        // be at least 1.
        if (!box || box->size() != 4 || (*box)[2] < 1 || (*box)[3] < 1) {
            error = "--crop box= needs X,Y,W,H with a width and height of at least 1";
            return false;
        }
        const std::vector<int>& b = *box;
        settings.CUTPAGETYPE = 2;
        // Stored as two corners: box=10,20,300,400 becomes {10, 20, 310, 420}.
        settings.customCropRect = {b[0], b[1], b[0] + b[2], b[1] + b[3]};
    } else {
        error = "--crop must be none, auto, multi or box=X,Y,W,H";
        return false;
    }
    return true;
}

bool ApplyDpi(const std::string& value, SystemSettings& settings, std::string& error) {
    // Each value must lie between 1 and 65535; one or two values are accepted.
    const auto dpi = ParseIntegerList(value, 1, 65535);
    if (!dpi || dpi->empty() || dpi->size() > 2) {
        error = "--dpi must be X or X,Y with values from 1 to 65535";
        return false;
    }
    // With a single value, front and back are the same element: "300" sets 300 for both axes,
    // while "300,600" gives X 300 and Y 600.
    settings.XDPI = dpi->front();
    settings.YDPI = dpi->back();
    return true;
}

}  // namespace

// The span views the static array, so it stays valid for the whole run.
std::span<const OptionSpec> ProcessingOptionSpecs() {
    return kSpecs;
}

const char* const kProcessingOptionsHelp =
    "  --crop none|auto|multi|box=X,Y,W,H\n"
    "                     cut out the page: the document found, deskewed (auto), every\n"
    "                     document found (multi), a fixed box, or nothing. Default: auto for\n"
    "                     process; for capture the crop mode of Sys.ini (CUTPAGETYPE,\n"
    "                     ISMUTICUTPAGE, the box [POSITION] Document)\n"
    "  --color color|gray|bw|invert   colour mode of the written page\n"
    "  --shadow           flatten uneven light (colour and gray)\n"
    "  --deformation      correct the perspective of the found page\n"
    "  --format default|bmp|jpg|png|tif|gif|tga|ras\n"
    "                     file format; default is JPEG, or a one-bit G4 TIF with --color bw\n"
    "  --dpi X[,Y]        resolution recorded in JPEG and one-bit TIF files\n"
    "  --quality Q        JPEG quality 0 to 100\n"
    "  --noise N          largest dark speck removed in black and white (0: none)\n"
    "  --watermark-date   stamp the date and time\n"
    "  --watermark-text TEXT   stamp TEXT (after the date when both are given)\n"
    "Options not given take their values from Sys.ini.\n";

// Checks the options one at a time in a fixed order and stops at the first invalid value. Settings
// written by options before it stay changed in the record.
bool ApplyProcessingOptions(const ParsedArguments& arguments, SystemSettings& settings,
                            std::string& error, CropDefault crop) {
    // List order is the stored code: color 0, gray 1, bw 2, invert 3; the formats run from default
    // 0 to ras 7.
    static constexpr std::array<std::string_view, 4> kColours = {"color", "gray", "bw", "invert"};
    static constexpr std::array<std::string_view, 8> kFormats = {"default", "bmp", "jpg", "png",
                                                                 "tif",     "gif", "tga", "ras"};

    // With --crop given its value wins. Otherwise Automatic forces "auto", while FromSettings
    // keeps the file's crop mode and, for the custom crop type only, takes the box from the
    // document position.
    if (const auto value = arguments.Value("crop")) {
        if (!ApplyCrop(*value, settings, error))
            return false;
    } else if (crop == CropDefault::Automatic) {
        // The result is ignored because "auto" is always accepted.
        ApplyCrop("auto", settings, error);
    } else if (settings.CUTPAGETYPE == kCropCustom) {
        settings.customCropRect = settings.documentPosition;
    }
    if (const auto colour = arguments.Value("color")) {
        const auto mode = Choice(*colour, kColours);
        if (!mode) {
            error = "--color must be color, gray, bw or invert";
            return false;
        }
        settings.COLOR = *mode;
    }
    if (const auto format = arguments.Value("format")) {
        const auto index = Choice(*format, kFormats);
        if (!index) {
            error = "--format must be default, bmp, jpg, png, tif, gif, tga or ras";
            return false;
        }
        settings.IMG_FORMAT = *index;
    }
    // --dpi is parsed only when given; an absent --dpi leaves both resolutions as read.
    if (const auto dpi = arguments.Value("dpi"); dpi && !ApplyDpi(*dpi, settings, error)) {
        return false;
    }
    if (const auto quality = arguments.Value("quality")) {
        const auto q = ParseInteger(*quality, 0, 100);
        if (!q) {
            error = "--quality must be a number from 0 to 100";
            return false;
        }
        settings.JPGQuality = *q;
    }
    if (const auto noise = arguments.Value("noise")) {
        const auto n = ParseInteger(*noise, 0, 10000);
        if (!n) {
            error = "--noise must be a number from 0 to 10000";
            return false;
        }
        settings.NoiseSize = *n;
    }
    // The flags can only switch a setting on, so a setting already on in the file cannot be turned
    // off from the command line.
    if (arguments.Has("shadow"))
        settings.SHADOW = true;
    if (arguments.Has("deformation"))
        settings.DEFORMATION = true;
    if (arguments.Has("watermark-date"))
        settings.DateMark = true;
    // Giving a text switches the custom watermark on and sets its text together.
    if (const auto text = arguments.Value("watermark-text")) {
        settings.Custom = true;
        settings.Name = *text;
    }
    return true;
}

}  // namespace lumigrab::cli
