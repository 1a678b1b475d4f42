// TEA, the Tiny Encryption Algorithm (Wheeler and Needham, 1994): 64-bit blocks, 128-bit
// key, 32 cycles (internal).
#pragma once

#include <array>
#include <cstdint>

namespace lumigrab::tea {

using Block = std::array<std::uint32_t, 2>;
using Key = std::array<std::uint32_t, 4>;

Block Encipher(Block block, const Key& key);
Block Decipher(Block block, const Key& key);

}  // namespace lumigrab::tea
