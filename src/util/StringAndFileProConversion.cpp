// Code-page conversion and detection members of CStringAndFilePro.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "util/CodePages.h"
#include "util/StringAndFilePro.h"
#include "util/TextEncodingChecks.h"

namespace lumigrab {
namespace {

// Copies `text` with its terminator when it fits into `capacity` units.
template <typename Char>
bool CopyTerminated(std::basic_string_view<Char> text, Char* buffer, std::size_t capacity) {
    if (text.size() >= capacity) {
        return false;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = Char{};
    return true;
}

// Source code page -> UTF-16 -> target code page, only when no character is lost.
std::optional<std::string> Recode(std::string_view text, unsigned sourceCodePage,
                                  unsigned targetCodePage) {
    const auto decoded = codepage::Decode(text, sourceCodePage);
    if (!decoded || !decoded->faithful) {
        return std::nullopt;
    }
    auto encoded = codepage::Encode(decoded->text, targetCodePage);
    if (!encoded || !encoded->faithful) {
        return std::nullopt;
    }
    return std::move(encoded->text);
}

// Two encoded U+FFFD in a row: the text was already damaged before it reached us.
constexpr std::string_view kDoubleReplacement = "\xEF\xBF\xBD\xEF\xBF\xBD";

}  // namespace

int CStringAndFilePro::ConvertWChar2Char(const char16_t* text, char* buffer, std::size_t bufferSize,
                                         unsigned codePage) {
    if (text == nullptr || buffer == nullptr) {
        return kConvertFailed;
    }
    const auto encoded = codepage::Encode(text, codePage);
    if (!encoded || !CopyTerminated<char>(encoded->text, buffer, bufferSize)) {
        return kConvertFailed;
    }
    if (!encoded->faithful) {
        buffer[0] = '\0';
        return kConvertNotFaithful;
    }
    if (encoded->text.find(kDoubleReplacement) != std::string::npos) {
        return kConvertNotFaithful;
    }
    return kConvertOk;
}

int CStringAndFilePro::ConvertChar2WChar(const char* text, char16_t* buffer,
                                         std::size_t bufferChars, unsigned codePage) {
    if (text == nullptr || buffer == nullptr) {
        return kConvertFailed;
    }
    const auto decoded = codepage::Decode(text, codePage);
    if (!decoded || !CopyTerminated<char16_t>(decoded->text, buffer, bufferChars)) {
        return kConvertFailed;
    }
    return kConvertOk;
}

bool CStringAndFilePro::ConvertACP(const char* text, char* buffer, std::size_t bufferSize,
                                   unsigned sourceCodePage, unsigned targetCodePage) {
    if (text == nullptr || buffer == nullptr || bufferSize == 0) {
        return false;
    }
    const auto recoded = Recode(text, sourceCodePage, targetCodePage);
    if (recoded && CopyTerminated<char>(*recoded, buffer, bufferSize)) {
        return true;
    }
    buffer[0] = '\0';
    return false;
}

bool CStringAndFilePro::GBK2UTF8(const char* text, char* buffer, std::size_t bufferSize) {
    return ConvertACP(text, buffer, bufferSize, kAnsiCodePage, kUtf8CodePage);
}

bool CStringAndFilePro::UTF82GBK(const char* text, char* buffer, std::size_t bufferSize) {
    return ConvertACP(text, buffer, bufferSize, kUtf8CodePage, kAnsiCodePage);
}

int CStringAndFilePro::CheckACP(const char* text) {
    if (text == nullptr) {
        return -1;
    }
    for (const unsigned codePage : {kUtf8CodePage, kGbkCodePage}) {
        const auto recoded = Recode(text, codePage, codePage);
        if (recoded && *recoded == text) {
            return static_cast<int>(codePage);
        }
    }
    return -1;
}

bool CStringAndFilePro::is_str_utf8(const char* text) {
    return text != nullptr && *text != '\0' && encoding::IsWellFormedUtf8(text);
}

bool CStringAndFilePro::IsGBK(const char* text) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    if (encoding::IsAscii(text)) {
        return true;
    }
    if (encoding::IsWellFormedUtf8(text)) {
        return false;
    }
    // The byte structure decides. On the systems these texts come from, code page 936 maps
    // every pair of that structure (user-defined areas such as AA A1 included) to one
    // character and back, so converting the text there and back rejects nothing the structure
    // test accepts; glibc's GBK table leaves those areas out and must not be the judge.
    return encoding::HasGbkStructure(text);
}

bool CStringAndFilePro::IsASCII(const char* text) {
    return text != nullptr && encoding::IsAscii(text);
}

}  // namespace lumigrab
