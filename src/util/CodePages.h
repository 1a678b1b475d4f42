// iconv-based conversion between byte strings in a Windows code page and UTF-16 (internal).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumigrab::codepage {

// Result of a conversion: the text and whether every character survived unchanged.
template <typename Text>
struct Converted {
    Text text;
    bool faithful = true;
};

// Decodes bytes of `codePage` (CStringAndFilePro::kAnsiCodePage = GBK). Invalid bytes become
// U+FFFD and make the result unfaithful. Empty when the code page is unknown.
std::optional<Converted<std::u16string>> Decode(std::string_view bytes, unsigned codePage);

// Encodes UTF-16 into `codePage`. Characters without a form there (and unpaired surrogates)
// become "?" (U+FFFD for UTF-8) and make the result unfaithful. Empty when the code page is
// unknown.
std::optional<Converted<std::string>> Encode(std::u16string_view text, unsigned codePage);

// Strict helpers for paths and digests: empty when any character does not convert.
std::optional<std::string> Utf16ToUtf8(std::u16string_view text);
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

}  // namespace lumigrab::codepage
