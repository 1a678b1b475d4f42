// Sys.ini text from anywhere (a hand edit, a broken disk, another program) must parse without
// a crash, read back as valid UTF-8 within the length limit, survive a rewrite unchanged, and
// return exactly what was set.
#include "app/IniDocument.h"
#include "app/LeadingNumber.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

namespace {

using lumigrab::IniDocument;

// Code points of well-formed UTF-8, or npos when the text is not well-formed.
std::size_t Utf8CodePoints(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80   ? 1
                                   : lead < 0xC2 ? 0
                                   : lead < 0xE0 ? 2
                                   : lead < 0xF0 ? 3
                                   : lead < 0xF5 ? 4
                                                 : 0;
        if (length == 0 || i + length > text.size())
            return std::string::npos;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return std::string::npos;
        }
        i += length;
    }
    return count;
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckReadable(const std::optional<std::string>& value) {
    if (!value)
        return;
    const std::size_t points = Utf8CodePoints(*value);
    Check(points != std::string::npos && points <= IniDocument::kMaxValueCharacters);
    Check(value->find('\0') == std::string::npos);
}

bool WritesExactly(const std::string& value) {
    const std::size_t points = Utf8CodePoints(value);
    return points != std::string::npos && points <= IniDocument::kMaxValueCharacters &&
           value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::string section = provider.ConsumeRandomLengthString(32);
    const std::string key = provider.ConsumeRandomLengthString(32);
    const std::string value = provider.ConsumeRandomLengthString(512);
    const std::string text = provider.ConsumeRemainingBytesAsString();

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
    return 0;
}
