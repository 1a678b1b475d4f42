// The branding record: the product's logo, splash picture, link, window caption and owner line,
// read from the file "data.dat" beside the program. The desktop program shows them; the
// branding-file maker under tools/ writes them with EncodeBranding.
//
// File layout, little-endian 32-bit signed integers, no header, blocks in this order:
//   1 logo picture   H, W, then H rows top row first, each W x 3 bytes blue-green-red padded
//                    to a multiple of 4 bytes
//   2 link text      n, then n integers A, then n integers B; byte i = low byte of B[i] - A[i]
//   3 splash picture H, and only when H != 0: W and the rows (H = 0: no splash)
//   4 text           split at ";" into a list nothing reads
//   5 one 32-bit slot: the owner line shows when its first two bytes differ
//   6 text           ignored
//   7 caption text   at most 255 bytes kept
//   8 owner line     at most 255 bytes kept
// The file may end after any block; the blocks after it are absent. A file that ends inside a
// block, or whose sizes cannot be right (negative, larger than the rest of the file, a picture
// beyond kMaxBrandingSide) is refused as a whole with the reason.
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace lumigrab {

inline constexpr const char* kBrandingFileName = "data.dat";
// The largest width or height of a branding picture; a splash larger than any screen is damage.
inline constexpr int kMaxBrandingSide = 8192;
inline constexpr std::size_t kMaxBrandingLineBytes = 255;

struct BrandingRecord {
    cv::Mat logo;  // CV_8UC3, empty when the file had a 0 x 0 logo
    std::string link;
    cv::Mat splash;  // CV_8UC3, empty: no splash
    std::vector<std::string> unusedTexts;
    bool showOwnerLine = true;
    std::string caption;
    std::string ownerLine;
};

enum class BrandingStatus { Loaded, Missing, Damaged };

struct BrandingReadResult {
    BrandingStatus status = BrandingStatus::Missing;
    BrandingRecord record;
    std::string reason;  // why the file was refused; empty when loaded
};

// The record in the bytes of a branding file.
BrandingReadResult ParseBranding(std::span<const std::uint8_t> bytes);
// The record in the file; Missing when it cannot be opened, Damaged when it is not a regular
// file or its contents are refused.
BrandingReadResult ReadBrandingFile(const std::filesystem::path& file);
// The bytes of a branding file holding every block of the record. Text blocks get A values
// from `seed`, so the file does not show its texts in plain bytes.
std::vector<std::uint8_t> EncodeBranding(const BrandingRecord& record, std::uint32_t seed = 1);

}  // namespace lumigrab
