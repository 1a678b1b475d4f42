/*
 * Small helpers for the template loaders: kind-name checks that ignore case, class codes padded to
 * two bytes, and result codes written into a flat buffer.
 */
#include "recognition/TemplateTags.h"

#include "recognition/OcrNames.h"

#include <cstring>

namespace lumigrab::ocr {

bool IsMqdfKind(std::string_view text) {
    return EqualsNoCase(text, "NEW:MQDF") || EqualsNoCase(text, "NEW:RLDA_PLUS_MQDF");
}

bool IsMultiTemplateKind(std::string_view text) {
    return EqualsNoCase(text, "NEW");
}

std::string ClassCode(std::string_view text) {
    if (text.empty() || text.size() > 2)
        return {};
    std::string code(text);
    // Padding with zero bytes: "A" becomes 'A' followed by '\0'.
    code.resize(2, '\0');
    return code;
}

void WriteResults(const std::string* codes, const double* values, int count, char* buffer,
                  double* distances) {
    for (int i = 0; i < count; ++i) {
        // Each code is read as two bytes, and the buffer needs 2 * count + 1 bytes.
        std::memcpy(buffer + 2 * i, codes[i].data(), 2);
        if (distances != nullptr)
            distances[i] = values[i];
    }
    buffer[2 * count] = '\0';
}

}  // namespace lumigrab::ocr
