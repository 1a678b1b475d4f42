#include "output/NearestColour.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace lumigrab {
namespace {

// The colour cube in cells of 4 x 4 x 4 colours. The first time a colour of a cell occurs,
// the palette colours that can be nearest to anything in the cell are found (few, as a rule),
// and among them the nearest of each of the cell's 64 colours: every pixel is then a table
// look-up, and the result is exactly the nearest colour.
constexpr int kCellBits = 2;
constexpr int kCellSide = 1 << kCellBits;
constexpr int kColoursPerCell = kCellSide * kCellSide * kCellSide;
constexpr int kLevelBits = 8 - kCellBits;

int SquaredDistance(const cv::Vec3b& a, int b, int g, int r) {
    const int db = a[0] - b, dg = a[1] - g, dr = a[2] - r;
    return db * db + dg * dg + dr * dr;
}

class NearestTable {
public:
    explicit NearestTable(const std::vector<cv::Vec3b>& palette)
        : palette_(palette), blockOfCell_(std::size_t{1} << (3 * kLevelBits), kNone) {}

    std::uint8_t Nearest(const cv::Vec3b& colour) {
        const int b = colour[0], g = colour[1], r = colour[2];
        std::uint32_t& block = blockOfCell_[((b >> kCellBits) << (2 * kLevelBits)) |
                                            ((g >> kCellBits) << kLevelBits) | (r >> kCellBits)];
        if (block == kNone)
            block = FillBlock(b & ~(kCellSide - 1), g & ~(kCellSide - 1), r & ~(kCellSide - 1));
        const int inCell = ((b & (kCellSide - 1)) << (2 * kCellBits)) |
                           ((g & (kCellSide - 1)) << kCellBits) | (r & (kCellSide - 1));
        return blocks_[block * kColoursPerCell + inCell];
    }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // The nearest palette index of every colour of the cell with corner (b, g, r), stored as
    // a new block; returns its number.
    std::uint32_t FillBlock(int b, int g, int r) {
        // Candidates: colours whose nearest possible distance to the cell is within the
        // smallest farthest distance of any palette colour.
        const int low[3] = {b, g, r};
        std::array<int, 256> nearest{};
        int bound = std::numeric_limits<int>::max();
        for (size_t i = 0; i < palette_.size(); ++i) {
            int near = 0, far = 0;
            for (int c = 0; c < 3; ++c) {
                const int v = palette_[i][c], lo = low[c], hi = low[c] + kCellSide - 1;
                const int inside = v < lo ? lo - v : (v > hi ? v - hi : 0);
                const int outside = std::max(std::abs(v - lo), std::abs(v - hi));
                near += inside * inside;
                far += outside * outside;
            }
            nearest[i] = near;
            bound = std::min(bound, far);
        }
        candidates_.clear();
        for (size_t i = 0; i < palette_.size(); ++i) {
            if (nearest[i] <= bound)
                candidates_.push_back(static_cast<std::uint8_t>(i));
        }
        const std::uint32_t block = static_cast<std::uint32_t>(blocks_.size() / kColoursPerCell);
        for (int db = 0; db < kCellSide; ++db) {
            for (int dg = 0; dg < kCellSide; ++dg) {
                for (int dr = 0; dr < kCellSide; ++dr) {
                    std::uint8_t best = candidates_.front();
                    int bestDistance = std::numeric_limits<int>::max();
                    for (const std::uint8_t candidate : candidates_) {
                        const int distance =
                            SquaredDistance(palette_[candidate], b + db, g + dg, r + dr);
                        if (distance < bestDistance) {
                            bestDistance = distance;
                            best = candidate;
                        }
                    }
                    blocks_.push_back(best);
                }
            }
        }
        return block;
    }

    const std::vector<cv::Vec3b>& palette_;
    std::vector<std::uint32_t> blockOfCell_;
    std::vector<std::uint8_t> blocks_;
    std::vector<std::uint8_t> candidates_;
};

}  // namespace

cv::Mat MapToNearestColours(const cv::Mat& bgr, const std::vector<cv::Vec3b>& palette) {
    cv::Mat indices(bgr.size(), CV_8UC1);
    NearestTable table(palette);
    for (int y = 0; y < bgr.rows; ++y) {
        const cv::Vec3b* in = bgr.ptr<cv::Vec3b>(y);
        std::uint8_t* out = indices.ptr<std::uint8_t>(y);
        for (int x = 0; x < bgr.cols; ++x)
            out[x] = table.Nearest(in[x]);
    }
    return indices;
}

}  // namespace lumigrab
