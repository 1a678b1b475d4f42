/*
 * Encipher and Decipher apply the same 32 rounds in opposite order over a two-word block, so
 * Decipher(Encipher(b, k), k) gives b back; neither keeps state between calls.
 */
#include "util/Tea.h"

namespace lumigrab::tea {
namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9;
constexpr int kCycles = 32;

}  // namespace

Block Encipher(Block block, const Key& key) {
    auto [v0, v1] = block;
    std::uint32_t sum = 0;
    for (int i = 0; i < kCycles; ++i) {
        sum += kDelta;
        v0 += ((v1 << 4) + key[0]) ^ (v1 + sum) ^ ((v1 >> 5) + key[1]);
        v1 += ((v0 << 4) + key[2]) ^ (v0 + sum) ^ ((v0 >> 5) + key[3]);
    }
    return {v0, v1};
}

Block Decipher(Block block, const Key& key) {
    auto [v0, v1] = block;
    // Begins at the sum Encipher ends with; the product wraps modulo 2^32 just as the repeated
    // additions do.
    std::uint32_t sum = kDelta * kCycles;
    for (int i = 0; i < kCycles; ++i) {
        v1 -= ((v0 << 4) + key[2]) ^ (v0 + sum) ^ ((v0 >> 5) + key[3]);
        v0 -= ((v1 << 4) + key[0]) ^ (v1 + sum) ^ ((v1 >> 5) + key[1]);
        sum -= kDelta;
    }
    return {v0, v1};
}

}  // namespace lumigrab::tea
