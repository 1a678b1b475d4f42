/*
 * Converts between code-page bytes and UTF-16 through iconv. A code page number is mapped to an
 * iconv encoding name. Converter owns one iconv descriptor and runs the whole input through fixed
 * output chunks, replacing each sequence it cannot convert and marking the result unfaithful.
 * Decode converts to native-endian UTF-16 bytes and copies them into a u16string; Encode hands the
 * u16string's bytes to iconv as native-endian UTF-16. The strict helpers refuse any unfaithful
 * result.
 */
#include "util/CodePages.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "util/StringAndFilePro.h"

namespace lumigrab::codepage {
namespace {

// Native byte order, so the bytes iconv reads and writes match char16_t in memory; the LE and BE
// names carry no byte-order mark.
constexpr const char* kUtf16Name =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// A number without a case becomes "CP" plus the number, for example 1252 gives "CP1252"; if iconv
// knows no such name, the converter is invalid and the callers return nullopt.
std::string IconvName(unsigned codePage) {
    switch (codePage) {
        case CStringAndFilePro::kAnsiCodePage:
        case CStringAndFilePro::kGbkCodePage:
            return "GBK";
        case CStringAndFilePro::kUtf8CodePage:
            return "UTF-8";
        case 54936:
            return "GB18030";
        case 20127:
            return "ASCII";
        default:
            return "CP" + std::to_string(codePage);
    }
}

class Converter {
public:
    // iconv_open returns (iconv_t)-1 on failure, which valid() tests.
    Converter(const std::string& to, const std::string& from)
        : handle_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (valid()) {
            iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of `input`. Where iconv stops at a sequence it cannot convert, `skip` tells
    // how many input bytes that sequence takes, and `replacement` is written in its place.
    template <typename SkipWidth>
    Converted<std::string> Run(std::string_view input, SkipWidth skip,
                               std::string_view replacement) {
        Converted<std::string> result;
        // iconv's signature takes char**, but it only reads the input.
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char chunk[4096];
        for (;;) {
            char* out = chunk;
            size_t outLeft = sizeof chunk;
            const size_t status = iconv(handle_, &in, &inLeft, &out, &outLeft);
            // Saved at once, because append below may change errno.
            const int error = errno;
            // Output written before a failure is kept.
            result.text.append(chunk, out);
            if (status != static_cast<size_t>(-1)) {
                // All input is consumed; a positive count means characters were converted
                // irreversibly.
                result.faithful = result.faithful && status == 0;
                break;
            }
            // Chunk full: the input pointer has already advanced, so loop with a fresh chunk.
            if (error == E2BIG) {
                continue;
            }
            // EILSEQ or EINVAL (a sequence cut off at the end): replace and go on after it.
            result.faithful = false;
            result.text.append(replacement);
            // Clamped to the bytes left. Decode skips one byte per failure, so two invalid bytes
            // give two U+FFFD.
            const size_t width = std::min(inLeft, skip(in, inLeft));
            in += width;
            inLeft -= width;
            // Resets the shift state so the next sequence starts from the initial state.
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
            if (inLeft == 0) {
                break;
            }
        }
        // Return a stateful encoding to its initial state.
        char* out = chunk;
        size_t outLeft = sizeof chunk;
        // With no input, this call writes any sequence needed to end in the initial state.
        iconv(handle_, nullptr, nullptr, &out, &outLeft);
        result.text.append(chunk, out);
        return result;
    }

private:
    iconv_t handle_;
};

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::string_view AsBytes(std::u16string_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)};
}

// An odd trailing byte would be dropped by the division; iconv's UTF-16 output is always whole
// units.
std::u16string FromBytes(const std::string& bytes) {
    std::u16string text(bytes.size() / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
    return text;
}

}  // namespace

std::optional<Converted<std::u16string>> Decode(std::string_view bytes, unsigned codePage) {
    Converter converter(kUtf16Name, IconvName(codePage));
    if (!converter.valid()) {
        return std::nullopt;
    }
    // Written as the native-endian bytes of U+FFFD, matching the UTF-16 output.
    const char16_t replacement = u'\uFFFD';
    auto converted =
        converter.Run(bytes, [](const char*, size_t) { return size_t{1}; },
                      {reinterpret_cast<const char*>(&replacement), sizeof replacement});
    return Converted<std::u16string>{FromBytes(converted.text), converted.faithful};
}

std::optional<Converted<std::string>> Encode(std::u16string_view text, unsigned codePage) {
    const std::string target = IconvName(codePage);
    Converter converter(target, kUtf16Name);
    if (!converter.valid()) {
        return std::nullopt;
    }
    // One character: a surrogate pair when it is one, else a single unit.
    auto characterWidth = [](const char* at, size_t left) {
        char16_t units[2] = {};
        std::memcpy(units, at, std::min(left, sizeof units));
        const bool pair =
            left >= sizeof units && IsHighSurrogate(units[0]) && IsLowSurrogate(units[1]);
        return pair ? sizeof units : sizeof(char16_t);
    };
    return converter.Run(AsBytes(text), characterWidth,
                         target == "UTF-8" ? std::string_view("\xEF\xBF\xBD") : "?");
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view text) {
    auto converted = Encode(text, CStringAndFilePro::kUtf8CodePage);
    // An unknown code page, a replacement, or an irreversible conversion all give nullopt.
    if (!converted || !converted->faithful) {
        return std::nullopt;
    }
    return std::move(converted->text);
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
    auto converted = Decode(text, CStringAndFilePro::kUtf8CodePage);
    if (!converted || !converted->faithful) {
        return std::nullopt;
    }
    return std::move(converted->text);
}

}  // namespace lumigrab::codepage
