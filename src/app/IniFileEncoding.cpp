#include "app/IniFileEncoding.h"

#include "app/IniDocument.h"
#include "app/Utf8Text.h"
#include "util/StringAndFilePro.h"

namespace lumigrab {
namespace {

constexpr unsigned kBig5CodePage = 950;

// The code page a legacy file was written in: the ANSI code page of its language. The
// language key and its values are ASCII, so the raw bytes can be searched for it.
unsigned LegacyCodePage(std::string_view bytes) {
    const bool traditional = IniDocument::Parse(bytes).Get("Language", "Current") == "CNT";
    return traditional ? kBig5CodePage : CStringAndFilePro::kGbkCodePage;
}

// The line in UTF-8: as it is when it already is UTF-8 (plain ASCII, or a line added by hand),
// converted when every byte of it converts, else as it is.
std::string LineAsUtf8(std::string_view line, unsigned codePage) {
    if (IsValidUtf8(line) || line.find('\0') != std::string_view::npos)
        return std::string(line);
    const std::string text(line);
    // Each character of two legacy bytes becomes at most three UTF-8 bytes (four of four).
    std::string converted(2 * text.size() + 4, '\0');
    if (!CStringAndFilePro::ConvertACP(text.c_str(), converted.data(), converted.size(), codePage,
                                       CStringAndFilePro::kUtf8CodePage)) {
        return text;
    }
    converted.resize(converted.find('\0'));
    return converted;
}

bool NeedsEscape(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == '<';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void AppendEscape(std::string& out, unsigned char byte) {
    static constexpr std::string_view kDigits = "0123456789ABCDEF";
    out += '<';
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
    out += '>';
}

}  // namespace

std::string IniTextAsUtf8(std::string_view bytes) {
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    const unsigned codePage = LegacyCodePage(bytes);
    std::string text;
    text.reserve(bytes.size() * 3 / 2);
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        text += LineAsUtf8(bytes.substr(0, end), codePage);
        if (end == std::string_view::npos)
            break;
        text += '\n';
        bytes.remove_prefix(end + 1);
    }
    return text;
}

std::string EscapePathValue(std::string_view path) {
    std::string value;
    value.reserve(path.size());
    while (!path.empty()) {
        const std::size_t length = Utf8SequenceLength(path);
        const auto first = static_cast<unsigned char>(path.front());
        if (length == 0 || (length == 1 && NeedsEscape(first))) {
            AppendEscape(value, first);
            path.remove_prefix(1);
        } else {
            value += path.substr(0, length);
            path.remove_prefix(length);
        }
    }
    return value;
}

std::string UnescapePathValue(std::string_view value) {
    std::string path;
    path.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '<' && i + 3 < value.size() && value[i + 3] == '>') {
            const int high = HexValue(value[i + 1]);
            const int low = HexValue(value[i + 2]);
            if (high >= 0 && low >= 0) {
                path += static_cast<char>(high << 4 | low);
                i += 3;
                continue;
            }
        }
        path += value[i];
    }
    return path;
}

}  // namespace lumigrab
