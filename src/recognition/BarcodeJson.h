// The JSON text of a barcode list, as written into the barcode text file beside a capture:
// {"Code":[{"TYPE":"DATA"},...]} without whitespace. Texts are escaped as JSON requires, so
// any code yields valid JSON: quote, backslash and control characters become escapes, and a
// byte that is not part of valid UTF-8 becomes the lone-surrogate escape \udcNN (the form
// Python's "surrogateescape" reads back as that very byte), so the text stays exact.
//
// Thread rule: reentrant.
#pragma once

#include "recognition/BarcodeList.h"

#include <optional>
#include <string>
#include <string_view>

namespace lumigrab {

// Nothing for an empty list.
std::optional<std::string> BuildBarcodeJson(const BarcodeList& list);

// One text as a JSON string literal, quotes included.
std::string JsonString(std::string_view text);

}  // namespace lumigrab
