#include "output/PcxEncoder.h"

#include <array>
#include <cstdint>
#include <vector>

namespace lumigrab {
namespace {

constexpr int kMaxSide = 65534;
constexpr std::uint8_t kLongestRun = 63;
constexpr std::uint8_t kRunMarker = 0xC0;
constexpr std::uint8_t kPaletteMarker = 0x0C;

void PutLittleEndian16(std::uint8_t* at, int value) {
    at[0] = static_cast<std::uint8_t>(value & 0xff);
    at[1] = static_cast<std::uint8_t>((value >> 8) & 0xff);
}

// One plane of one row, run-length encoded: a run of equal bytes, or a single byte that could
// be mistaken for a run marker, becomes a count byte and the value. Runs never cross rows.
void AppendRunLength(const std::vector<std::uint8_t>& line, std::vector<std::uint8_t>& out) {
    for (std::size_t i = 0; i < line.size();) {
        std::uint8_t count = 1;
        while (count < kLongestRun && i + count < line.size() && line[i + count] == line[i])
            ++count;
        if (count > 1 || line[i] >= kRunMarker)
            out.push_back(static_cast<std::uint8_t>(kRunMarker | count));
        out.push_back(line[i]);
        i += count;
    }
}

}  // namespace

bool PcxEncoder::Supports(const cv::Mat& image) const {
    return image.depth() == CV_8U && (image.channels() == 1 || image.channels() == 3) &&
           image.cols <= kMaxSide && image.rows <= kMaxSide;
}

bool PcxEncoder::Encode(const cv::Mat& image, int fd, std::string& error) const {
    const int planes = image.channels();
    const int bytesPerLine = (image.cols + 1) & ~1;
    std::array<std::uint8_t, 128> header{};
    header[0] = 0x0A;  // ZSoft
    header[1] = 5;     // version 3.0 and later
    header[2] = 1;     // run-length encoding
    header[3] = 8;     // bits per pixel and plane
    PutLittleEndian16(&header[8], image.cols - 1);
    PutLittleEndian16(&header[10], image.rows - 1);
    header[65] = static_cast<std::uint8_t>(planes);
    PutLittleEndian16(&header[66], bytesPerLine);
    PutLittleEndian16(&header[68], planes == 1 ? 2 : 1);  // grey palette, or colour
    if (!WriteAllBytes(fd, header.data(), header.size(), error))
        return false;

    std::vector<std::uint8_t> line(static_cast<std::size_t>(bytesPerLine), 0);
    std::vector<std::uint8_t> encoded;
    for (int y = 0; y < image.rows; ++y) {
        const std::uint8_t* row = image.ptr<std::uint8_t>(y);
        encoded.clear();
        // Planes in red, green, blue order; our pixels are blue, green, red.
        for (int plane = 0; plane < planes; ++plane) {
            const int channel = planes == 1 ? 0 : 2 - plane;
            for (int x = 0; x < image.cols; ++x)
                line[static_cast<std::size_t>(x)] = row[x * planes + channel];
            AppendRunLength(line, encoded);
        }
        if (!WriteAllBytes(fd, encoded.data(), encoded.size(), error))
            return false;
    }
    if (planes == 1) {
        std::array<std::uint8_t, 1 + 768> palette{};
        palette[0] = kPaletteMarker;
        for (int i = 0; i < 256; ++i)
            palette[1 + 3 * i] = palette[2 + 3 * i] = palette[3 + 3 * i] =
                static_cast<std::uint8_t>(i);
        if (!WriteAllBytes(fd, palette.data(), palette.size(), error))
            return false;
    }
    return true;
}

}  // namespace lumigrab
