// Command-line parsing shared by the commands: options by declaration, positional arguments,
// and checked conversion of option values.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumigrab::cli {

struct OptionSpec {
    std::string_view name;  // long name without the dashes, e.g. "out"
    char shortName = 0;     // e.g. 'o' for "-o"; 0 when there is none
    bool takesValue = false;
};

class ParsedArguments {
public:
    bool Has(std::string_view name) const;
    // The value given last, or nothing when the option is absent.
    std::optional<std::string> Value(std::string_view name) const;
    // Every value of a repeatable option, in order.
    std::vector<std::string> Values(std::string_view name) const;
    const std::vector<std::string>& Positional() const { return positional_; }

private:
    friend std::optional<ParsedArguments> ParseArguments(std::span<const std::string>,
                                                         std::span<const OptionSpec>, std::string&);
    std::vector<std::pair<std::string, std::string>> options_;  // long name, value
    std::vector<std::string> positional_;
};

// Accepts "--name", "--name VALUE", "--name=VALUE", "-x" and "-x VALUE" for the declared
// options, in any order among the positional arguments. "--" ends the options; "-" alone is
// positional. On an unknown option, a missing value or a value given to a flag, returns
// nothing and puts the reason into error.
std::optional<ParsedArguments> ParseArguments(std::span<const std::string> args,
                                              std::span<const OptionSpec> options,
                                              std::string& error);

// "-o OUT INPUT...": the arguments of a command that builds one file from its inputs.
struct OutputAndInputs {
    std::string out;
    std::vector<std::string> inputs;
};
// Nothing, with the reason in error, when an option is unknown, the output is missing (named
// in the reason as `outUsage`, e.g. "-o OUT.pdf") or no input is given.
std::optional<OutputAndInputs> ParseOutputAndInputs(std::span<const std::string> args,
                                                    std::string_view outUsage, std::string& error);

// The whole text as a decimal integer within [low, high]; nothing otherwise.
std::optional<int> ParseInteger(std::string_view text, int low, int high);
// The whole text as a decimal number within [low, high]; nothing otherwise.
std::optional<double> ParseNumber(std::string_view text, double low, double high);
// Integers separated by commas, e.g. "X,Y,W,H", each within [low, high]; nothing when any
// item is not one.
std::optional<std::vector<int>> ParseIntegerList(std::string_view text, int low, int high);

}  // namespace lumigrab::cli
