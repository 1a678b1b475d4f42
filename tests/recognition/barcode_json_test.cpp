// The JSON text of the barcode file: the compact form, and texts escaped so that every code
// yields valid JSON that reads back exactly.
#include "recognition/BarcodeJson.h"

#include <gtest/gtest.h>

#include <string>

namespace lumigrab {
namespace {

// An empty list gives no JSON at all, not an empty Code array.
TEST(BuildBarcodeJson, EmptyListGivesNothing) {
    EXPECT_FALSE(BuildBarcodeJson({}).has_value());
}

TEST(BuildBarcodeJson, CompactFormInListOrder) {
    // The list alternates type and data, and each pair becomes one object of the Code array.
    EXPECT_EQ(BuildBarcodeJson({"QR-Code", "abc"}), R"({"Code":[{"QR-Code":"abc"}]})");
    // 28 is the exact length of the literal above, so the text holds no spaces and no trailing
    // newline.
    EXPECT_EQ(BuildBarcodeJson({"QR-Code", "abc"})->size(), 28u);
    EXPECT_EQ(BuildBarcodeJson({"CODE-128", "x1", "QR-Code", "abc"}),
              R"({"Code":[{"CODE-128":"x1"},{"QR-Code":"abc"}]})");
}

// data holds the raw bytes of the code; literal is the JSON string expected for them, quotes
// included.
struct EscapeCase {
    const char* name;
    std::string data;
    std::string literal;
};

class JsonEscaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonEscaping, DataBecomesAValidLiteral) {
    EXPECT_EQ(BuildBarcodeJson({"QR-Code", GetParam().data}),
              R"({"Code":[{"QR-Code":)" + GetParam().literal + "}]}");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonEscaping,
    ::testing::Values(EscapeCase{"Quote", "say \"hi\"", R"("say \"hi\"")"},
                      EscapeCase{"Backslash", R"(C:\dir\)", R"("C:\\dir\\")"},
                      EscapeCase{"LineBreaksAndTab", "a\r\nb\tc", R"("a\r\nb\tc")"},
                      EscapeCase{"OtherControls", std::string("\x01z\x1f\x7f\0", 5),
                                 R"("\u0001z\u001f\u007f\u0000")"},
                      EscapeCase{"Utf8StaysAsItIs", "文档 é €", "\"文档 é €\""},
                      EscapeCase{
                          "BytesOutsideUtf8", "caf\xe9 \xc3(\xed\xa0\x80\xf4\x90\x80\x80",
                          R"("caf\udce9 \udcc3(\udced\udca0\udc80\udcf4\udc90\udc80\udc80")"},
                      EscapeCase{"CutSequenceAtTheEnd", "x\xe6\x96", R"("x\udce6\udc96")"},
                      EscapeCase{"SlashNeedsNoEscape", "a/b", R"("a/b")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildBarcodeJson, TypeTextsAreEscapedToo) {
    // Escaping applies to the type text as well as to the data.
    EXPECT_EQ(BuildBarcodeJson({"A\"B", "1"}), R"({"Code":[{"A\"B":"1"}]})");
}

}  // namespace
}  // namespace lumigrab
