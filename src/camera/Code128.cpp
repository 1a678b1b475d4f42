/*
 * Builds CODE-128 code set B symbols as module widths and paints them into an OpenCV image.
 * EncodeCode128B walks the text once, appending each value's table pattern and accumulating the
 * weighted checksum. DrawCode128B sums those widths with the quiet zones to pick a whole-pixel
 * module width, then draws only the bars over a white fill.
 */
#include "camera/Code128.h"

#include <opencv2/imgproc.hpp>

#include <array>
#include <numeric>

namespace lumigrab {
namespace {

// Bar and space widths of the symbol values 0..105, six elements of eleven modules each.
constexpr std::array<const char*, 106> kPatterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
constexpr const char* kStopPattern = "2331112";
constexpr int kStartB = 104;
constexpr int kQuietModules = 10;

void AppendPattern(std::vector<int>& widths, const char* pattern) {
    for (const char* p = pattern; *p != '\0'; ++p)
        widths.push_back(*p - '0');
}

}  // namespace

std::vector<int> EncodeCode128B(std::string_view text) {
    if (text.empty())
        return {};
    std::vector<int> widths;
    AppendPattern(widths, kPatterns[kStartB]);
    // The start value counts at weight 1 and each character by its position from 1: for "A" (value
    // 33) the sum is 104 + 33 = 137, and 137 % 103 = 34 picks the check pattern.
    int checksum = kStartB;
    int position = 1;
    for (const char c : text) {
        // Where char is signed, bytes above 127 are negative and fail the first test.
        if (c < 32 || c > 126)
            return {};
        const int value = c - 32;
        AppendPattern(widths, kPatterns[value]);
        checksum += value * position++;
    }
    AppendPattern(widths, kPatterns[checksum % 103]);
    AppendPattern(widths, kStopPattern);
    return widths;
}

bool DrawCode128B(cv::Mat& canvas, const cv::Rect& area, std::string_view text) {
    const std::vector<int> widths = EncodeCode128B(text);
    if (widths.empty())
        return false;
    // Start, check and each character take 11 modules and the stop 13, so "A" needs 46 plus 20 of
    // quiet zone, 66 in all.
    const int modules = std::accumulate(widths.begin(), widths.end(), 0) + 2 * kQuietModules;
    const cv::Rect target = area & cv::Rect(0, 0, canvas.cols, canvas.rows);
    // Integer division keeps modules whole pixels: a 200-pixel area gives 3 per module, leaving 2
    // pixels to split.
    const int moduleWidth = target.width / modules;
    if (moduleWidth < 1 || target.height < 1)
        return false;

    const cv::Scalar white = cv::Scalar::all(255);
    const cv::Scalar black = cv::Scalar::all(0);
    cv::rectangle(canvas, target, white, cv::FILLED);
    // Centre the symbol so leftover pixels widen both quiet zones equally.
    int x = target.x + (target.width - modules * moduleWidth) / 2 + kQuietModules * moduleWidth;
    // Widths alternate starting with a bar; spaces are only skipped over, since the fill already
    // made them white.
    bool bar = true;
    for (const int width : widths) {
        const int pixels = width * moduleWidth;
        if (bar) {
            cv::rectangle(canvas, cv::Rect(x, target.y, pixels, target.height), black, cv::FILLED);
        }
        x += pixels;
        bar = !bar;
    }
    return true;
}

}  // namespace lumigrab
