// Any bytes a code can carry give a JSON string literal and a line text that are valid UTF-8
// and hold no raw control character (so the JSON text stays valid and the line stays one).
#include "cli/BarcodeLine.h"
#include "recognition/BarcodeJson.h"
#include "recognition/Utf8Sequence.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void CheckPrintable(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = lumigrab::Utf8SequenceLength(text, at);
        const auto c = static_cast<unsigned char>(text[at]);
        if (length == 0 || (length == 1 && (c < 0x20 || c == 0x7F)))
            std::abort();
        at += length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string literal = lumigrab::JsonString(bytes);
    CheckPrintable(literal);
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"')
        std::abort();
    CheckPrintable(lumigrab::cli::BarcodeLineText(bytes));
    return 0;
}
