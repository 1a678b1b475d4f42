// Palette indices of a colour picture: each pixel takes the palette colour nearest to it.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace lumigrab {

// Palette indices of the nearest colour, by squared distance (the first of equally near ones),
// for 8-bit BGR pixels. The colour cube is taken in cells of 4 x 4 x 4 colours: the first time
// a cell occurs, the palette colours that can be nearest to anything in it are found (few, as
// a rule), and among them the nearest of each of its 64 colours, so every pixel is a table
// look-up and the result exact.
//
// Thread rule: one object per thread.
class NearestColourTable {
public:
    // palette: at most 256 colours, not empty; must outlive the table.
    explicit NearestColourTable(const std::vector<cv::Vec3b>& palette);

    void MapRow(const cv::Vec3b* pixels, int count, std::uint8_t* indices);

private:
    std::uint32_t FillBlock(int b, int g, int r);

    const std::vector<cv::Vec3b>& palette_;
    std::vector<std::uint32_t> blockOfCell_;
    std::vector<std::uint8_t> blocks_;
    std::vector<std::uint8_t> candidates_;
};

}  // namespace lumigrab
