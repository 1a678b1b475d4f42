/*
 * Pure helpers behind the settings dialog: size items to text and back, scaling of a resolution to
 * a chosen width, one table mapping list items to watermark colours and back, and the check of
 * number fields with its messages.
 */
#include "app/SettingsRules.h"

#include <array>
#include <charconv>
#include <limits>

namespace lumigrab {
namespace {

constexpr std::array<int, 5> kWatermarkColours = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0};

// The number at the start of `text` (optional sign, then digits); nothing without digits.
std::optional<int> LeadingInteger(std::string_view text) {
    int value = 0;
    // from_chars takes a leading minus but no plus sign or space, and stops at the first
    // non-digit: "-12x" gives -12, and " 12" or "+12" give nothing. A value too large for int is
    // also nothing.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return std::nullopt;
    return value;
}

}  // namespace

std::string SizeItemText(const SizeItem& size) {
    return std::to_string(size.width) + "*" + std::to_string(size.height);
}

std::optional<SizeItem> ParseSizeItem(const std::string& text) {
    const auto star = text.find('*');
    if (star == std::string::npos)
        return std::nullopt;
    // For "1920*1080" the width is read from "1920" and the height from "1080". For "x*1080" there
    // is no width, so there is no item.
    const auto width = LeadingInteger(std::string_view(text).substr(0, star));
    const auto height = LeadingInteger(std::string_view(text).substr(star + 1));
    if (!width || !height)
        return std::nullopt;
    return SizeItem{*width, *height};
}

std::optional<int> ResolutionForWidth(int defaultDpi, int chosenWidth, int defaultWidth) {
    if (defaultWidth < 1 || defaultDpi < 1)
        return std::nullopt;
    // The multiplication is done in long long so it cannot overflow int. For example, 300 dpi,
    // width 2592 and default 3264 give 777600 / 3264 = 238, truncated.
    const long long dpi = static_cast<long long>(defaultDpi) * chosenWidth / defaultWidth;
    if (dpi > std::numeric_limits<int>::max() || dpi < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(dpi);
}

int WatermarkColourOfItem(int item) {
    // An item outside the table falls back to the colour of item 0.
    return item >= 0 && item < static_cast<int>(kWatermarkColours.size()) ? kWatermarkColours[item]
                                                                          : kWatermarkColours[0];
}

int WatermarkItemOfColour(int colour) {
    for (std::size_t i = 0; i < kWatermarkColours.size(); ++i) {
        if (kWatermarkColours[i] == colour)
            return static_cast<int>(i);
    }
    return 0;
}

FieldCheck CheckIntegerField(const std::string& text, int minimum, int maximum, int& value) {
    // Only spaces are trimmed, at both ends; tabs count as text.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return FieldCheck::Empty;
    const std::string_view trimmed =
        std::string_view(text).substr(first, text.find_last_not_of(' ') - first + 1);
    long long number = 0;
    const auto [end, error] =
        std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
    // "abc" counts as Empty. "12abc" has a number followed by text, so it falls to OutOfRange
    // below.
    if (end == trimmed.data())
        return FieldCheck::Empty;  // no number at all: letters
    // Parsing into long long lets a value beyond int still be compared with the bounds. A
    // from_chars error (beyond long long) is also OutOfRange.
    if (error != std::errc() || end != trimmed.data() + trimmed.size() || number < minimum ||
        number > maximum) {
        return FieldCheck::OutOfRange;
    }
    value = static_cast<int>(number);
    return FieldCheck::Valid;
}

std::string OutOfRangeText(int minimum, int maximum) {
    return "Enter an integer between " + std::to_string(minimum) + " and " +
           std::to_string(maximum) + ".";
}

const char* EmptyIntegerText() {
    return "Enter an integer.";
}

}  // namespace lumigrab
