// The text of a code on one line of lumigrab-cli's output.
#pragma once

#include <string>
#include <string_view>

namespace lumigrab::cli {

// Any bytes on one line: newline, tab and backslash as \n, \t, \\; every other control
// character and every byte outside valid UTF-8 as \xNN (two lower-case hex digits). Valid
// UTF-8 stays as it is.
std::string BarcodeLineText(std::string_view text);

}  // namespace lumigrab::cli
