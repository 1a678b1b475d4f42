// Sys.ini text from anywhere (a hand edit, a broken disk, another program, a legacy Windows
// file) must parse without a crash, read back as valid UTF-8 within the length limit, survive
// a rewrite unchanged, and return exactly what was set. Path values must come back as the
// same bytes through their escape. Valid UTF-8 is judged by liblumigrab_util's own test, an
// implementation independent of the reader's.
#include "app/IniDocument.h"
#include "app/IniFileEncoding.h"
#include "app/LeadingNumber.h"
#include "util/StringAndFilePro.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

namespace {

using lumigrab::CStringAndFilePro;
using lumigrab::IniDocument;

bool IsUtf8(const std::string& text) {
    return text.empty() || CStringAndFilePro::is_str_utf8(text.c_str());
}

// Code points of a valid UTF-8 text: the bytes that are not continuation bytes.
std::size_t CodePoints(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckReadable(const std::optional<std::string>& value) {
    if (!value)
        return;
    Check(value->find('\0') == std::string::npos);
    Check(IsUtf8(*value));
    Check(CodePoints(*value) <= IniDocument::kMaxValueCharacters);
}

bool WritesExactly(const std::string& value) {
    return value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos && IsUtf8(value) &&
           CodePoints(value) <= IniDocument::kMaxValueCharacters;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::string section = provider.ConsumeRandomLengthString(32);
    const std::string key = provider.ConsumeRandomLengthString(32);
    const std::string value = provider.ConsumeRandomLengthString(512);
    const std::string bytes = provider.ConsumeRemainingBytesAsString();

    // A valid UTF-8 file is read as it is; any other is converted where it can be.
    const std::string text = lumigrab::IniTextAsUtf8(bytes);
    if (IsUtf8(bytes) && bytes.find('\0') == std::string::npos)
        Check(text == bytes);

    IniDocument document = IniDocument::Parse(text);
    const std::optional<std::string> before = document.Find(section, key);
    CheckReadable(before);
    CheckReadable(document.Find("IMAGE", "XDPI"));
    (void)lumigrab::LeadingInt(before.value_or(text));
    (void)lumigrab::LeadingFloat(before.value_or(text));

    // What Serialize writes parses back to the same document.
    const std::string written = document.Serialize();
    const IniDocument reread = IniDocument::Parse(written);
    Check(reread.Serialize() == written);
    Check(reread.Find(section, key) == before);

    if (document.Set(section, key, value)) {
        const IniDocument updated = IniDocument::Parse(document.Serialize());
        const std::optional<std::string> after = updated.Find(section, key);
        Check(after.has_value());
        CheckReadable(after);
        if (WritesExactly(value))
            Check(*after == value);
    }

    // Any bytes as a path: stored as one line of UTF-8 and read back as the same bytes.
    const std::string escaped = lumigrab::EscapePathValue(value);
    Check(IsUtf8(escaped));
    for (const char c : escaped)
        Check(static_cast<unsigned char>(c) >= 0x20);
    if (document.Set("FILE", "FOLDPATH", escaped)) {
        const IniDocument updated = IniDocument::Parse(document.Serialize());
        const std::string stored = updated.Get("FILE", "FOLDPATH", escaped.size() + 1);
        Check(lumigrab::UnescapePathValue(stored) == value);
    }
    return 0;
}
