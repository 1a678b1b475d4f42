/*
 * Builds the trainer's list of character classes and converts single characters between GBK and
 * Unicode through iconv. AllClasses walks the GB2312 hanzi grid and keeps the cells FromGbk can
 * decode. It then adds printable ASCII and the punctuation marks that ToGbk encodes as two bytes,
 * so the list runs hanzi first, then ASCII, then punctuation.
 */
#include "ClassSet.h"

#include <iconv.h>

#include <cstring>

namespace lumigrab::trainer {

namespace {

std::string Convert(const char* to, const char* from, const std::string& bytes) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string in = bytes;
    // The 16-byte output buffer suits a single character; output that does not fit makes iconv
    // report failure, and the result is empty.
    std::string out(16, '\0');
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // Any failure, including an unconvertible or incomplete sequence, gives an empty string rather
    // than partial output.
    if (result == static_cast<std::size_t>(-1) || inLeft != 0)
        return {};
    out.resize(out.size() - outLeft);
    return out;
}

// Full-width punctuation of Chinese text.
constexpr char32_t kPunctuation[] = {
    U'\uFF0C', U'\u3002', U'\u3001', U'\uFF1B', U'\uFF1A', U'\uFF1F', U'\uFF01', U'\u201C',
    U'\u201D', U'\u2018', U'\u2019', U'\uFF08', U'\uFF09', U'\u300A', U'\u300B', U'\u3010',
    U'\u3011', U'\u2014', U'\u2026', U'\u00B7', U'\u300C', U'\u300D', U'\u300E', U'\u300F',
    U'\u3008', U'\u3009', U'\uFF5E', U'\uFFE5', U'\uFF05', U'\u3014', U'\u3015',
};

}  // namespace

char32_t FromGbk(const std::string& gbk) {
    const std::string utf32 = Convert("UTF-32LE", "GBK", gbk);
    // Exactly one UTF-32 code unit must come out; an empty or multi-character result gives 0.
    if (utf32.size() != 4)
        return 0;
    char32_t code = 0;
    std::memcpy(&code, utf32.data(), 4);
    return code;
}

bool IsHanzi(const std::string& gbk) {
    return gbk.size() == 2 && static_cast<unsigned char>(gbk[0]) >= 0xB0;
}

std::string ToGbk(char32_t code) {
    std::string utf32(4, '\0');
    std::memcpy(utf32.data(), &code, 4);
    return Convert("GBK", "UTF-32LE", utf32);
}

std::vector<CharacterClass> AllClasses() {
    std::vector<CharacterClass> classes;
    // Lead bytes 0xB0..0xF7 and trail bytes 0xA1..0xFE span 72 rows of 94 cells each.
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const std::string gbk{static_cast<char>(lead), static_cast<char>(trail)};
            const char32_t code = FromGbk(gbk);
            // Row 0xD7 ends at 0xF9; the rest of the grid is empty.
            if (code != 0 && !(lead == 0xD7 && trail > 0xF9))
                classes.push_back({code, gbk});
        }
    }
    // Only 0x21..0x7E are taken, so space and control characters are left out.
    for (char c = 0x21; c < 0x7F; ++c)
        classes.push_back({static_cast<char32_t>(c), std::string(1, c)});
    // A punctuation mark with no two-byte GBK form is dropped.
    for (char32_t code : kPunctuation) {
        const std::string gbk = ToGbk(code);
        if (gbk.size() == 2)
            classes.push_back({code, gbk});
    }
    return classes;
}

}  // namespace lumigrab::trainer
