/*
 * MapRow indexes blockOfCell_ by the top six bits of each channel, giving 262144 cells. A cell not
 * seen before makes FillBlock append 64 indices to blocks_ and return its block number. The low
 * two bits of each channel then select one entry of that block. The table grows only as new cells
 * occur, and candidates_ is scratch space reused by every fill.
 */
#include "output/NearestColour.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace lumigrab {
namespace {

// Cells of 4 x 4 x 4 colours.
constexpr int kCellBits = 2;
constexpr int kCellSide = 1 << kCellBits;
constexpr int kColoursPerCell = kCellSide * kCellSide * kCellSide;
constexpr int kLevelBits = 8 - kCellBits;
// kNone marks a cell whose block has not been computed yet.
constexpr std::uint32_t kNone = UINT32_MAX;

int SquaredDistance(const cv::Vec3b& a, int b, int g, int r) {
    const int db = a[0] - b, dg = a[1] - g, dr = a[2] - r;
    return db * db + dg * dg + dr * dr;
}

}  // namespace

NearestColourTable::NearestColourTable(const std::vector<cv::Vec3b>& palette)
    : palette_(palette), blockOfCell_(std::size_t{1} << (3 * kLevelBits), kNone) {}

void NearestColourTable::MapRow(const cv::Vec3b* pixels, int count, std::uint8_t* indices) {
    for (int x = 0; x < count; ++x) {
        const int b = pixels[x][0], g = pixels[x][1], r = pixels[x][2];
        // Pixel (b, g, r) = (200, 13, 7) lies in cell (50, 3, 1), index 50 << 12 | 3 << 6 | 1 =
        // 204993. Its in-cell offset is (0, 1, 3), giving 0 << 4 | 1 << 2 | 3 = 7.
        std::uint32_t& block = blockOfCell_[((b >> kCellBits) << (2 * kLevelBits)) |
                                            ((g >> kCellBits) << kLevelBits) | (r >> kCellBits)];
        if (block == kNone)
            block = FillBlock(b & ~(kCellSide - 1), g & ~(kCellSide - 1), r & ~(kCellSide - 1));
        const int inCell = ((b & (kCellSide - 1)) << (2 * kCellBits)) |
                           ((g & (kCellSide - 1)) << kCellBits) | (r & (kCellSide - 1));
        indices[x] = blocks_[block * kColoursPerCell + inCell];
    }
}

// The nearest palette index of every colour of the cell with corner (b, g, r), stored as a
// new block; returns its number.
std::uint32_t NearestColourTable::FillBlock(int b, int g, int r) {
    // Candidates: colours whose nearest possible distance to the cell is within the
    // smallest farthest distance of any palette colour.
    const int low[3] = {b, g, r};
    // nearest[i] is the least squared distance from palette colour i to any point of the cell. Its
    // 256 slots cover the largest allowed palette.
    std::array<int, 256> nearest{};
    int bound = std::numeric_limits<int>::max();
    for (size_t i = 0; i < palette_.size(); ++i) {
        int near = 0, far = 0;
        for (int c = 0; c < 3; ++c) {
            const int v = palette_[i][c], lo = low[c], hi = low[c] + kCellSide - 1;
            // For v = 10 and a cell spanning 12..15, inside is 2 and outside is 5.
            const int inside = v < lo ? lo - v : (v > hi ? v - hi : 0);
            const int outside = std::max(std::abs(v - lo), std::abs(v - hi));
            near += inside * inside;
            far += outside * outside;
        }
        nearest[i] = near;
        // Every point of the cell lies within `far` of colour i. So the winner for any point is
        // within the smallest `far`, and a colour whose `near` exceeds that bound can never win.
        bound = std::min(bound, far);
    }
    candidates_.clear();
    for (size_t i = 0; i < palette_.size(); ++i) {
        // Ties are kept with <=, and candidates stay in palette order, so the rule that the first
        // of equally near colours wins still holds.
        if (nearest[i] <= bound)
            candidates_.push_back(static_cast<std::uint8_t>(i));
    }
    // The block number is the count of blocks stored before this one is appended.
    const std::uint32_t block = static_cast<std::uint32_t>(blocks_.size() / kColoursPerCell);
    // The loop order b, g, r must match the in-cell offset in MapRow, where b takes the high bits
    // and r the low bits.
    for (int db = 0; db < kCellSide; ++db) {
        for (int dg = 0; dg < kCellSide; ++dg) {
            for (int dr = 0; dr < kCellSide; ++dr) {
                std::uint8_t best = candidates_.front();
                int bestDistance = std::numeric_limits<int>::max();
                for (const std::uint8_t candidate : candidates_) {
                    const int distance =
                        SquaredDistance(palette_[candidate], b + db, g + dg, r + dr);
                    // Strict < keeps the lowest palette index among equal distances.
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

}  // namespace lumigrab
