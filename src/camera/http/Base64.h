// Base64 for the pictures a camera server sends inside JSON replies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumigrab {

// Standard alphabet. Characters outside it (line breaks, garbage) are skipped; '=' counts as
// six zero bits, and a last group of fewer than four characters gives the whole bytes it holds.
std::vector<uint8_t> DecodeBase64(std::string_view text);

// Standard alphabet with '=' padding, no line breaks.
std::string EncodeBase64(const uint8_t* data, std::size_t length);

}  // namespace lumigrab
