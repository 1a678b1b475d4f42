/*
 * Provides generic command-line parsing and checked text-to-number conversion. ParseArguments
 * walks the arguments once against declared OptionSpecs. It records each option as a (long name,
 * value) pair in order, and every other argument as positional. ParsedArguments answers queries
 * over those pairs. The number parsers reject anything but the whole text in range.
 * ParseOutputAndInputs combines these for the "-o OUT INPUT..." form.
 */
#include "cli/Arguments.h"

#include <array>
#include <charconv>
#include <cmath>

namespace lumigrab::cli {
namespace {

const OptionSpec* FindLong(std::span<const OptionSpec> options, std::string_view name) {
    for (const OptionSpec& option : options) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

const OptionSpec* FindShort(std::span<const OptionSpec> options, char name) {
    for (const OptionSpec& option : options) {
        // The zero test keeps a spec without a short name from matching.
        if (option.shortName != 0 && option.shortName == name)
            return &option;
    }
    return nullptr;
}

}  // namespace

bool ParsedArguments::Has(std::string_view name) const {
    return Value(name).has_value();
}

std::optional<std::string> ParsedArguments::Value(std::string_view name) const {
    // The scan runs backwards so the last occurrence wins: "--out a --out b" gives "b". A flag is
    // stored with an empty value, so Has is true for it while Value gives "".
    for (auto it = options_.rbegin(); it != options_.rend(); ++it) {
        if (it->first == name)
            return it->second;
    }
    return std::nullopt;
}

std::vector<std::string> ParsedArguments::Values(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [option, value] : options_) {
        if (option == name)
            values.push_back(value);
    }
    return values;
}

std::optional<ParsedArguments> ParseArguments(std::span<const std::string> args,
                                              std::span<const OptionSpec> options,
                                              std::string& error) {
    ParsedArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            // Everything after "--" is positional, even arguments starting with a dash.
            parsed.positional_.insert(parsed.positional_.end(), args.begin() + i + 1, args.end());
            break;
        }
        // A lone "-" and any argument not starting with a dash are positional.
        if (arg.size() < 2 || arg[0] != '-') {
            parsed.positional_.push_back(arg);
            continue;
        }

        const OptionSpec* option = nullptr;
        std::optional<std::string> inlineValue;
        if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            // For "--out=x.pdf", equals is 5, giving the name "out" and the inline value "x.pdf".
            // Without '=', equals is npos, npos − 2 is huge and substr clamps it, so the whole
            // rest is the name. "--out=" gives an empty inline value.
            option = FindLong(options, std::string_view(arg).substr(2, equals - 2));
            if (equals != std::string::npos)
                inlineValue = arg.substr(equals + 1);
        } else if (arg.size() == 2) {
            option = FindShort(options, arg[1]);
        }
        if (option == nullptr) {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
        // Errors name the long form even when the short form was typed.
        const std::string shownName = "--" + std::string(option->name);
        if (!option->takesValue) {
            if (inlineValue) {
                error = "option '" + shownName + "' takes no value";
                return std::nullopt;
            }
            parsed.options_.emplace_back(option->name, std::string());
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = "option '" + shownName + "' needs a value";
                return std::nullopt;
            }
            // The next argument is taken verbatim as the value, even if it starts with a dash.
            inlineValue = args[++i];
        }
        parsed.options_.emplace_back(option->name, *inlineValue);
    }
    return parsed;
}

std::optional<int> ParseInteger(std::string_view text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts no leading whitespace or '+'. "12abc" fails the end check, and a value
    // beyond int range fails with result_out_of_range.
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || value < low ||
        value > high) {
        return std::nullopt;
    }
    return value;
}

std::optional<OutputAndInputs> ParseOutputAndInputs(std::span<const std::string> args,
                                                    std::string_view outUsage, std::string& error) {
    // Only -o/--out is declared, so any other option makes the parse fail.
    static constexpr std::array<OptionSpec, 1> kSpecs = {OptionSpec{"out", 'o', true}};
    const auto arguments = ParseArguments(args, kSpecs, error);
    if (!arguments)
        return std::nullopt;
    const auto out = arguments->Value("out");
    // An explicitly empty value such as "--out=" counts as missing.
    if (!out || out->empty()) {
        error = std::string(outUsage) + " is required";
        return std::nullopt;
    }
    if (arguments->Positional().empty()) {
        error = "no input files";
        return std::nullopt;
    }
    return OutputAndInputs{*out, arguments->Positional()};
}

std::optional<double> ParseNumber(std::string_view text, double low, double high) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    // With the fixed format, "1e3" stops at 'e' and fails the end check. Any non-finite result is
    // rejected as well.
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value) ||
        value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::vector<int>> ParseIntegerList(std::string_view text, int low, int high) {
    std::vector<int> values;
    while (true) {
        const std::size_t comma = text.find(',');
        // substr(0, npos) takes the rest of the text. "1,,2", a trailing comma as in "1,2," and an
        // empty text all produce an empty item, which ParseInteger rejects, so the whole list
        // fails.
        const std::optional<int> value = ParseInteger(text.substr(0, comma), low, high);
        if (!value)
            return std::nullopt;
        values.push_back(*value);
        if (comma == std::string_view::npos)
            return values;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace lumigrab::cli
