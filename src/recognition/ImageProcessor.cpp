#include "recognition/ImageProcessor.h"

#include <array>
#include <cstddef>

namespace lumigrab::ocr {

namespace {

// The eight neighbours of an interior pixel, clockwise from north: N, NE, E, SE, S, SW, W, NW.
std::array<std::uint8_t, 8> Neighbours(const std::vector<std::uint8_t>& raster, int cols, int r,
                                       int c) {
    auto at = [&](int rr, int cc) { return raster[static_cast<std::size_t>(rr) * cols + cc]; };
    return {at(r - 1, c), at(r - 1, c + 1), at(r, c + 1), at(r + 1, c + 1),
            at(r + 1, c), at(r + 1, c - 1), at(r, c - 1), at(r - 1, c - 1)};
}

enum { N, NE, E, SE, S, SW, W, NW };

// Calls visit(index, neighbours) for every ink pixel off the raster's one-pixel frame, in raster
// order; the neighbours are read just before the call, so changes made by earlier calls count.
template <typename Visit>
void ForEachInnerInkPixel(const std::vector<std::uint8_t>& raster, int rows, int cols,
                          Visit&& visit) {
    for (int r = 1; r + 1 < rows; ++r) {
        for (int c = 1; c + 1 < cols; ++c) {
            const std::size_t at = static_cast<std::size_t>(r) * cols + c;
            if (raster[at] != 0)
                visit(at, Neighbours(raster, cols, r, c));
        }
    }
}

// One thinning sub-pass; true when it removed a pixel.
bool ThinningSubPass(std::vector<std::uint8_t>& raster, int rows, int cols, bool first) {
    std::vector<std::size_t> removable;
    ForEachInnerInkPixel(raster, rows, cols, [&](std::size_t at, const auto& p) {
        int ink = 0;
        int rises = 0;  // background-to-ink steps around the pixel
        for (int k = 0; k < 8; ++k) {
            ink += p[k];
            rises += (p[k] == 0 && p[(k + 1) % 8] == 1);
        }
        // Keep end points (one neighbour), interior pixels (seven or more) and pixels
        // joining separate parts (more than one rise).
        if (ink < 2 || ink > 6 || rises != 1)
            return;
        const bool peel = first ? (p[N] * p[E] * p[S] == 0 && p[E] * p[S] * p[W] == 0)
                                : (p[N] * p[E] * p[W] == 0 && p[N] * p[S] * p[W] == 0);
        if (peel)
            removable.push_back(at);
    });
    for (const std::size_t at : removable)
        raster[at] = 0;
    return !removable.empty();
}

}  // namespace

void CImageProcessor::Thin(std::vector<std::uint8_t>& raster, int rows, int cols) {
    bool removed = true;
    while (removed) {
        removed = ThinningSubPass(raster, rows, cols, true);
        removed = ThinningSubPass(raster, rows, cols, false) || removed;
    }
}

void CImageProcessor::RemoveStaircases(std::vector<std::uint8_t>& raster, int rows, int cols) {
    // Each corner: the two inked sides, then the three pixels opposite them.
    constexpr int kCorners[4][5] = {
        {N, E, S, SW, W}, {E, S, W, NW, N}, {S, W, N, NE, E}, {W, N, E, SE, S}};
    ForEachInnerInkPixel(raster, rows, cols, [&](std::size_t at, const auto& p) {
        for (const auto& corner : kCorners) {
            if (p[corner[0]] && p[corner[1]] && !p[corner[2]] && !p[corner[3]] && !p[corner[4]]) {
                raster[at] = 0;
                return;
            }
        }
    });
}

TplMatrix CImageProcessor::Skeleton(const TplMatrix& image) const {
    const int h = image.Rows();
    const int w = image.Cols();
    TplMatrix skeleton(kTplUInt8, h, w);
    if (image.Type() != kTplUInt8 || h == 0 || w == 0)
        return skeleton;
    const int rows = h + 2;
    const int cols = w + 2;
    std::vector<std::uint8_t> raster(static_cast<std::size_t>(rows) * cols, 0);
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c)
            raster[static_cast<std::size_t>(r + 1) * cols + c + 1] =
                image.U8()[static_cast<std::size_t>(r) * w + c] != 0;
    }
    Thin(raster, rows, cols);
    RemoveStaircases(raster, rows, cols);
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c)
            skeleton.U8()[static_cast<std::size_t>(r) * w + c] =
                raster[static_cast<std::size_t>(r + 1) * cols + c + 1];
    }
    return skeleton;
}

}  // namespace lumigrab::ocr
