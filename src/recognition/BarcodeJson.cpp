/*
 * Writes barcode lists as JSON text. JsonString walks the input one UTF-8 sequence at a time,
 * escaping single bytes where needed, and BuildBarcodeJson wraps each type and data pair as a
 * one-member object inside the Code array.
 */
#include "recognition/BarcodeJson.h"

#include "recognition/Utf8Sequence.h"

#include <cstdio>

namespace lumigrab {
namespace {

void AppendUnicodeEscape(std::string& out, unsigned value) {
    char escape[8];
    // Six characters and the terminator fit the buffer, since the values passed here stay at most
    // 0xDCFF.
    std::snprintf(escape, sizeof escape, "\\u%04x", value);
    out += escape;
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        const size_t length = Utf8SequenceLength(text, at);
        if (length == 0) {
            // A byte outside valid UTF-8: the lone low surrogate that stands for it.
            AppendUnicodeEscape(out, 0xDC00u + c);
            ++at;
            continue;
        }
        if (length > 1) {
            // Multibyte sequences pass through unescaped, which JSON allows.
            out.append(text, at, length);
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            AppendUnicodeEscape(out, c);
        } else {
            out += static_cast<char>(c);
        }
        at += length;
    }
    out += '"';
    return out;
}

std::optional<std::string> BuildBarcodeJson(const BarcodeList& list) {
    if (BarcodeCount(list) == 0)
        return std::nullopt;
    std::string json = "{\"Code\":[";
    for (size_t code = 0; code < BarcodeCount(list); ++code) {
        if (code > 0)
            json += ',';
        json += '{';
        json += JsonString(BarcodeType(list, code));
        json += ':';
        json += JsonString(BarcodeData(list, code));
        json += '}';
    }
    json += "]}";
    return json;
}

}  // namespace lumigrab
