// Feeds arbitrary bytes to the text parsers of CStringAndFilePro.
#include <cstddef>
#include <cstdint>
#include <string>

#include "util/StringAndFilePro.h"

namespace {

using lumigrab::CStringAndFilePro;

// Fixed buffers of 256 bytes and 128 wide units bound every conversion's output. The same text is
// tried in both code pages, and the wide result is converted back only when ConvertChar2WChar
// returns 0.
void Conversions(const std::string& text) {
    char narrow[256];
    char16_t wide[128];
    CStringAndFilePro::CheckACP(text.c_str());
    CStringAndFilePro::is_str_utf8(text.c_str());
    CStringAndFilePro::IsGBK(text.c_str());
    CStringAndFilePro::GBK2UTF8(text.c_str(), narrow, sizeof narrow);
    CStringAndFilePro::UTF82GBK(text.c_str(), narrow, sizeof narrow);
    for (const unsigned codePage :
         {CStringAndFilePro::kAnsiCodePage, CStringAndFilePro::kUtf8CodePage}) {
        if (CStringAndFilePro::ConvertChar2WChar(text.c_str(), wide, 128, codePage) == 0) {
            CStringAndFilePro::ConvertWChar2Char(wide, narrow, sizeof narrow, codePage);
        }
    }
}

// The whole input, zero bytes included, is passed with its size, and its zero-ended prefix goes in
// as the third argument; length starts at the 512-byte buffer's size.
void Cipher(const std::string& text) {
    char plain[512];
    std::size_t length = sizeof plain;
    CStringAndFilePro::DecryptString(text.data(), text.size(), text.c_str(), plain, length);
}

void WideText(const std::u16string& text) {
    CStringAndFilePro splitter;
    // The text is split by u",;", and each part is then asked for with a null buffer and a size of
    // zero.
    const unsigned parts = splitter.SpliteString(text.c_str(), u",;");
    for (unsigned i = 0; i < parts; ++i) {
        std::size_t size = 0;
        splitter.GetSplitedString(i, nullptr, size);
    }
    char16_t extension[CStringAndFilePro::kMaxExtensionLength + 1];
    CStringAndFilePro::GetFileExtensionName(text.c_str(), extension);
    CStringAndFilePro::CheckFileType(text.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string terminated = text.c_str();  // the members read up to the first 0
    Conversions(terminated);
    Cipher(text);
    std::u16string wide(size / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // Byte pairs become units, lowest byte first: 0x41, 0x00 give u'A'. An odd last byte is
        // dropped.
        wide[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }
    // The copy ends at the first zero unit, as the members read up to it.
    WideText(std::u16string(wide.c_str()));
    return 0;
}
