// Helpers shared by the template loaders: the kind names and the class code of a tag.
#pragma once

#include <string>
#include <string_view>

namespace lumigrab::ocr {

// Longest tag or name text a template may hold.
inline constexpr std::size_t kMaxTagLength = 143;

// "NEW:MQDF" or "NEW:RLDA_PLUS_MQDF", any case.
bool IsMqdfKind(std::string_view text);
// "NEW", any case.
bool IsMultiTemplateKind(std::string_view text);
// A one- or two-byte class code padded to two bytes; empty for any other length.
std::string ClassCode(std::string_view text);
// Writes up to `count` codes (two bytes each) and a closing zero byte into `buffer`, and their
// distances into `distances` when given.
void WriteResults(const std::string* codes, const double* values, int count, char* buffer,
                  double* distances);

}  // namespace lumigrab::ocr
