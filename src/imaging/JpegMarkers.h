// The marker structure of JPEG data, walked without decoding: the frame header's size, the EXIF
// orientation, and whether the data runs to its end-of-image marker. Lets a JPEG be checked and
// embedded as it is (PDF pages) without the cost of decoding it.
//
// Thread rule: reentrant.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lumigrab {

struct JpegLayout {
    int width = 0;
    int height = 0;
    int components = 0;
    int precision = 0;  // bits per sample
    int frameMarker =
        0;  // 0xC0 baseline, 0xC1 extended, 0xC2 progressive, ... (Huffman below 0xC8)
    int orientation = 1;    // EXIF orientation 1..8; 1 (as stored) without EXIF data
    bool complete = false;  // the data reaches its end-of-image marker
};

// Walks `data` from its start-of-image marker. False with the reason when there is no frame
// header before the image data or the data ends before the frame header; when the data stops
// after it, `complete` stays false.
bool ScanJpegMarkers(std::span<const std::uint8_t> data, JpegLayout& layout, std::string& reason);

}  // namespace lumigrab
