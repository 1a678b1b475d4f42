// The OCR template trainer's fonts and classes. The fonts the template is judged with, and
// fonts drawn from them, must never be learnt: a template that has seen them would look
// better on the judging pages than on any other print.
#include "ClassSet.h"
#include "Fonts.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>

namespace lumigrab::trainer {
namespace {

std::string FamilyName(const FontFace& font) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return {};
    std::string family;
    FT_Face face = nullptr;
    if (FT_New_Face(library, font.path.c_str(), font.index, &face) == 0) {
        family = face->family_name != nullptr ? face->family_name : "";
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return family;
}

struct KeptFamily {
    const char* name;  // test name
    const char* family;
};

// The judging fonts, and WenQuanYi Micro Hei (drawn from Droid Sans Fallback) and AR PL UMing
// (whose GB2312 glyphs are those of AR PL SungtiL GB).
const KeptFamily kKept[] = {
    {"DroidSansFallback", "Droid Sans Fallback"}, {"LxgwWenKai", "LXGW WenKai"},
    {"ArPlSungtiLGb", "AR PL SungtiL GB"},        {"DejaVuSerif", "DejaVu Serif"},
    {"WenQuanYiMicroHei", "WenQuanYi Micro Hei"}, {"ArPlUMing", "AR PL UMing"},
};

class KeptFontTest : public ::testing::TestWithParam<KeptFamily> {};

TEST_P(KeptFontTest, IsNoTrainingFont) {
    const std::vector<FontFace> fonts = TrainingFonts();
    ASSERT_FALSE(fonts.empty());
    for (const FontFace& font : fonts) {
        const std::string family = FamilyName(font);
        ASSERT_FALSE(family.empty()) << font.path;
        EXPECT_EQ(family.find(GetParam().family), std::string::npos)
            << font.path << " is " << family;
    }
}

INSTANTIATE_TEST_SUITE_P(Families, KeptFontTest, ::testing::ValuesIn(kKept),
                         [](const ::testing::TestParamInfo<KeptFamily>& info) {
                             return std::string(info.param.name);
                         });

TEST(TrainingClasses, AreEveryGb2312HanziAsciiAndChinesePunctuation) {
    const std::vector<CharacterClass> classes = AllClasses();
    const auto hanzi = std::count_if(classes.begin(), classes.end(),
                                     [](const CharacterClass& c) { return IsHanzi(c.gbk); });
    EXPECT_EQ(hanzi, 6763);
    for (char32_t code = 0x21; code < 0x7F; ++code) {
        EXPECT_EQ(std::count_if(classes.begin(), classes.end(),
                                [&](const CharacterClass& c) { return c.code == code; }),
                  1)
            << static_cast<char>(code);
    }
    for (const CharacterClass& c : classes) {
        EXPECT_EQ(ToGbk(c.code), c.gbk);
        EXPECT_EQ(FromGbk(c.gbk), c.code);
    }
}

}  // namespace
}  // namespace lumigrab::trainer
