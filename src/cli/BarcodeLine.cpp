/*
 * Turns arbitrary bytes into text that fits on one output line. BarcodeLineText walks the input
 * and copies each multibyte UTF-8 sequence whole, using the length Utf8SequenceLength measures. It
 * escapes single bytes that would break the line or are not valid UTF-8, and AppendByteEscape
 * writes the \xNN form for them.
 */
#include "cli/BarcodeLine.h"

#include "recognition/Utf8Sequence.h"

#include <cstdio>

namespace lumigrab::cli {
namespace {

// The buffer holds the four characters of "\xNN" plus the terminator; for example, byte 0x1B is
// written as \x1b.
void AppendByteEscape(std::string& out, unsigned char byte) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
    out += escape;
}

}  // namespace

std::string BarcodeLineText(std::string_view text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        const size_t length = Utf8SequenceLength(text, at);
        if (length > 1) {
            out.append(text, at, length);
            at += length;
            continue;
        }
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (length == 0 || c < 0x20 || c == 0x7F) {
            AppendByteEscape(out, c);
        } else {
            out += static_cast<char>(c);
        }
        ++at;
    }
    return out;
}

}  // namespace lumigrab::cli
