// How Sys.ini text is encoded.
//
// The program writes Sys.ini as UTF-8 only, so a file that is not valid UTF-8 is a legacy one,
// written on Windows in the code page of its language. Such a file is read in that code page,
// GBK, or Big5 when its [Language] Current is "CNT", and the next save stores it as UTF-8.
//
// A Linux path may hold bytes that are not UTF-8 (a folder named in Latin-1, say). Path keys
// store such bytes with the escape "<HH>" (two upper-case hexadecimal digits), which is plain
// ASCII, so the file stays UTF-8 and "not UTF-8" keeps meaning "legacy". Control characters
// and "<" itself are escaped the same way, so every stored path reads back as the same bytes.
// A legacy file never holds anything that reads as an escape: "<" cannot occur in a Windows
// path. Only path keys are escaped and unescaped; every other value is UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace lumigrab {

// The file's bytes as UTF-8: unchanged when they are valid UTF-8. Otherwise every line that is
// not valid UTF-8 and converts faithfully from the legacy code page is converted; other lines
// are kept as they are, and a read shows the bad bytes of a line that is neither as U+FFFD.
std::string IniTextAsUtf8(std::string_view bytes);

// A path's bytes as the value of a path key, and back.
std::string EscapePathValue(std::string_view path);
std::string UnescapePathValue(std::string_view value);

}  // namespace lumigrab
