// The character classes of the template: every GB2312 hanzi (levels 1 and 2), the printable
// ASCII characters and the common full-width Chinese punctuation, each with its GBK code.
#pragma once

#include <string>
#include <vector>

namespace lumigrab::trainer {

struct CharacterClass {
    char32_t code = 0;  // Unicode
    std::string gbk;    // one byte (ASCII) or two
};

std::vector<CharacterClass> AllClasses();
// GBK bytes of a Unicode character; empty when it has none.
std::string ToGbk(char32_t code);
// A GB2312 hanzi (lead byte 0xB0 and up), as opposed to ASCII and punctuation.
bool IsHanzi(const std::string& gbk);
// Unicode of one GBK character; 0 when it has none.
char32_t FromGbk(const std::string& gbk);

}  // namespace lumigrab::trainer
