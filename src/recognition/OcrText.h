// GBK texts of the OCR engine and UTF-8 texts of its callers.
#pragma once

#include <string>
#include <string_view>

namespace lumigrab::ocr {

// Characters without a form in the other code page become "?" (GBK) or U+FFFD (UTF-8).
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

}  // namespace lumigrab::ocr
