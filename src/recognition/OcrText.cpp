#include "recognition/OcrText.h"

#include <iconv.h>

#include <cerrno>

namespace lumigrab::ocr {

namespace {

// Converts with glibc's iconv; a byte sequence that does not convert becomes `replacement`
// and the conversion goes on after it.
std::string Convert(std::string_view text, const char* to, const char* from,
                    std::string_view replacement) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string result;
    std::string input(text);
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done = iconv(cd, &in, &inLeft, &out, &outLeft);
        result.append(buffer, out - buffer);
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // Invalid or incomplete: replace one byte and go on.
            result += replacement;
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return result;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
    return Convert(gbk, "UTF-8", "GBK", "\xef\xbf\xbd");
}

std::string Utf8ToGbk(std::string_view utf8) {
    return Convert(utf8, "GBK", "UTF-8", "?");
}

}  // namespace lumigrab::ocr
