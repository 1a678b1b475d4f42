// The zone grid of the character features: bands of floor(H / rows) image rows and
// floor(W / cols) image columns. Pixels past the last full band (when the side is not a
// multiple of the band count) belong to no zone, so every zone covers the same area.
//
// Thread rule: a value type.
#pragma once

namespace lumigrab::ocr {

struct ZoneGrid {
    int rows = 8;
    int cols = 8;
    int bandHeight = 0;
    int bandWidth = 0;

    ZoneGrid(int imageRows, int imageCols, int zoneRows = 8, int zoneCols = 8)
        : rows(zoneRows),
          cols(zoneCols),
          bandHeight(imageRows / zoneRows),
          bandWidth(imageCols / zoneCols) {}

    // True when the image is smaller than the grid and no zone has a pixel.
    bool Empty() const { return bandHeight == 0 || bandWidth == 0; }
    int Count() const { return rows * cols; }
    // Band of image row r (or column c); -1 past the last band.
    int RowBand(int r) const { return r < rows * bandHeight ? r / bandHeight : -1; }
    int ColBand(int c) const { return c < cols * bandWidth ? c / bandWidth : -1; }
    // Zone index (zone row * cols + zone column) of pixel (r, c); -1 outside the grid.
    int Zone(int r, int c) const {
        const int zr = RowBand(r);
        const int zc = ColBand(c);
        return zr < 0 || zc < 0 ? -1 : zr * cols + zc;
    }
};

}  // namespace lumigrab::ocr
