#include "imaging/JpegMarkers.h"

#include <cstring>

namespace lumigrab {
namespace {

constexpr std::uint8_t kSos = 0xDA;
constexpr std::uint8_t kEoi = 0xD9;
constexpr std::uint8_t kApp1 = 0xE1;

int BigEndian16(const std::uint8_t* p) {
    return (p[0] << 8) | p[1];
}

// Start-of-frame markers: C0..CF except DHT (C4), JPG (C8) and DAC (CC).
bool IsFrameHeader(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool HasNoLength(std::uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// The orientation tag (0x0112) of the first IFD of an "Exif\0\0" APP1 segment; 1 when absent.
int ExifOrientation(std::span<const std::uint8_t> segment) {
    if (segment.size() < 6 + 8 || std::memcmp(segment.data(), "Exif\0\0", 6) != 0)
        return 1;
    const std::span<const std::uint8_t> tiff = segment.subspan(6);
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 1;
    auto read = [&](std::size_t at, int bytes) -> std::uint32_t {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const std::uint32_t byte = tiff[at + i];
            value |= little ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
        }
        return value;
    };
    const std::uint32_t ifd = read(4, 4);
    if (ifd > tiff.size() - 2)
        return 1;
    const std::uint32_t entries = read(ifd, 2);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = ifd + 2 + std::size_t{i} * 12;
        if (entry + 12 > tiff.size())
            return 1;
        if (read(entry, 2) == 0x0112) {
            const std::uint32_t value = read(entry + 8, 2);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

// The position after the entropy-coded data that starts at `at`: the 0xFF of the next marker
// that is neither a stuffed zero nor a restart marker, or the end of the data.
std::size_t SkipEntropyData(std::span<const std::uint8_t> data, std::size_t at) {
    while (at < data.size()) {
        const void* found = std::memchr(data.data() + at, 0xFF, data.size() - at);
        if (!found)
            return data.size();
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data.data());
        if (at + 1 >= data.size())
            return data.size();
        const std::uint8_t next = data[at + 1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
            at += 2;
        else if (next == 0xFF)
            at += 1;  // fill byte before a marker
        else
            return at;
    }
    return data.size();
}

}  // namespace

bool ScanJpegMarkers(std::span<const std::uint8_t> data, JpegLayout& layout, std::string& reason) {
    layout = {};
    bool haveFrame = false;
    std::size_t at = 2;  // after the start-of-image marker
    while (true) {
        // Markers may be preceded by any number of fill bytes.
        while (at < data.size() && data[at] == 0xFF && at + 1 < data.size() && data[at + 1] == 0xFF)
            ++at;
        if (at + 2 > data.size() || data[at] != 0xFF) {
            if (!haveFrame) {
                reason = at + 2 > data.size() ? "truncated JPEG data" : "damaged JPEG data";
                return false;
            }
            return true;  // incomplete: the caller judges it
        }
        const std::uint8_t marker = data[at + 1];
        at += 2;
        if (marker == kEoi) {
            if (!haveFrame) {
                reason = "JPEG data without a frame header";
                return false;
            }
            layout.complete = true;
            return true;
        }
        if (HasNoLength(marker))
            continue;
        if (at + 2 > data.size()) {
            if (!haveFrame) {
                reason = "truncated JPEG data";
                return false;
            }
            return true;
        }
        const std::size_t length = BigEndian16(&data[at]);
        if (length < 2 || at + length > data.size()) {
            if (!haveFrame) {
                reason = length < 2 ? "damaged JPEG data" : "truncated JPEG data";
                return false;
            }
            return true;
        }
        const std::span<const std::uint8_t> segment = data.subspan(at + 2, length - 2);
        if (IsFrameHeader(marker) && !haveFrame) {
            if (segment.size() < 6) {
                reason = "damaged JPEG frame header";
                return false;
            }
            layout.frameMarker = marker;
            layout.precision = segment[0];
            layout.height = BigEndian16(&segment[1]);
            layout.width = BigEndian16(&segment[3]);
            layout.components = segment[5];
            haveFrame = true;
        } else if (marker == kApp1 && layout.orientation == 1) {
            layout.orientation = ExifOrientation(segment);
        } else if (marker == kSos && !haveFrame) {
            reason = "JPEG data without a frame header";
            return false;
        }
        at += length;
        if (marker == kSos)
            at = SkipEntropyData(data, at);
    }
}

}  // namespace lumigrab
