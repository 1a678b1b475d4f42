/*
 * Three independent byte scans over a string_view; none of them allocates or keeps state, and
 * empty text passes each of them.
 */
#include "util/TextEncodingChecks.h"

#include <cstddef>
#include <cstdint>

namespace lumigrab::encoding {

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool IsWellFormedUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t value = 0;
        // Starting at 0xC2 shuts out 0xC0 and 0xC1, whose two-byte forms are always overlong, so
        // the later overlong test needs no two-byte case.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
        } else {
            return false;
        }
        // A lead with too few bytes after it, such as F0 as the last byte of the text, fails here.
        if (text.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto trail = static_cast<unsigned char>(text[i + k]);
            if ((trail & 0xC0) != 0x80) {
                return false;
            }
            value = (value << 6) | (trail & 0x3F);
        }
        // E0 80 80 builds value 0, below 0x800, and fails as overlong; F4 90 80 80 builds 0x110000
        // and fails the upper bound.
        const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
        const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
        if (overlong || surrogate || value > 0x10FFFF) {
            return false;
        }
        i += length;
    }
    return true;
}

bool HasGbkStructure(std::string_view text) {
    bool trail = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (trail) {
            if (byte < 0x40 || byte == 0x7F || byte == 0xFF) {
                return false;
            }
            trail = false;
        } else if (byte == 0xFF) {
            return true;
        } else {
            trail = byte >= 0x81;
        }
    }
    // A lead byte of a pair standing last leaves `trail` set, so the text fails.
    return !trail;
}

}  // namespace lumigrab::encoding
