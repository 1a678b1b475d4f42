#include "output/TgaEncoder.h"

#include "imaging/ImageFormat.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace lumigrab {
namespace {

constexpr std::uint8_t kTypeTrueColour = 2;
constexpr std::uint8_t kTypeGrey = 3;
constexpr int kMaxSide = 65535;

void PutLittleEndian16(std::uint8_t* at, int value) {
    at[0] = static_cast<std::uint8_t>(value & 0xff);
    at[1] = static_cast<std::uint8_t>((value >> 8) & 0xff);
}

}  // namespace

bool TgaEncoder::Supports(const cv::Mat& image) const {
    return image.depth() == CV_8U && (image.channels() == 1 || image.channels() == 3) &&
           image.cols <= kMaxSide && image.rows <= kMaxSide;
}

bool TgaEncoder::Encode(const cv::Mat& image, int fd, std::string& error) const {
    const bool grey = image.channels() == 1;
    std::array<std::uint8_t, 18> header{};  // no image id, no colour map, origin (0, 0)
    header[2] = grey ? kTypeGrey : kTypeTrueColour;
    PutLittleEndian16(&header[12], image.cols);
    PutLittleEndian16(&header[14], image.rows);
    header[16] = grey ? 8 : 24;  // bits per pixel; TGA's true colour is BGR order like ours
    header[17] = 0;              // no alpha bits, bottom-left origin
    if (!WriteAllBytes(fd, header.data(), header.size(), error))
        return false;

    // Gather rows bottom-up into blocks to keep the number of system calls small.
    const std::size_t rowBytes = static_cast<std::size_t>(image.cols) * image.channels();
    const int rowsPerBlock =
        std::max(1, static_cast<int>((1u << 20) / std::max<std::size_t>(rowBytes, 1)));
    std::vector<std::uint8_t> block;
    block.reserve(rowBytes * rowsPerBlock);
    for (int y = image.rows - 1; y >= 0; --y) {
        const std::uint8_t* row = image.ptr<std::uint8_t>(y);
        block.insert(block.end(), row, row + rowBytes);
        if (block.size() >= rowBytes * rowsPerBlock || y == 0) {
            if (!WriteAllBytes(fd, block.data(), block.size(), error))
                return false;
            block.clear();
        }
    }
    // The version 2.0 footer (no extension area, no developer directory) is what marks the file
    // as TGA for readers that recognise formats by content, ours included.
    std::array<std::uint8_t, kTgaFooterSize> footer{};
    std::copy(kTgaFooterSignature.begin(), kTgaFooterSignature.end(), footer.begin() + 8);
    return WriteAllBytes(fd, footer.data(), footer.size(), error);
}

}  // namespace lumigrab
