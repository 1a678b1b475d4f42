#include "recognition/PeripheralFeatureExtractor.h"

#include "recognition/ZoneGrid.h"

namespace lumigrab::ocr {

namespace {

struct PeripheralDistances {
    int first = 0;
    int second = 0;
};

// Walks `length` pixels from `start` in steps of `step`: the background before the first ink,
// and the background after the first ink run up to the next ink or the line end.
PeripheralDistances ScanLine(const std::uint8_t* start, std::ptrdiff_t step, int length) {
    int i = 0;
    while (i < length && start[i * step] == 0)
        ++i;
    PeripheralDistances d;
    d.first = i;
    if (i == length)
        return d;
    while (i < length && start[i * step] != 0)
        ++i;
    const int runEnd = i;
    while (i < length && start[i * step] == 0)
        ++i;
    d.second = i - runEnd;
    return d;
}

}  // namespace

TplMatrix CPeripheralFeatureExtractorImp::Extract(const TplMatrix& image, int) const {
    const int h = image.Rows();
    const int w = image.Cols();
    const int perRow = 2 * (rowBands_ + colBands_);
    TplMatrix feature(kTplInt32, 2, perRow);
    const ZoneGrid grid(h, w, rowBands_, colBands_);
    if (grid.Empty() || image.Type() != kTplUInt8)
        return feature;
    std::int32_t* first = feature.I32();
    std::int32_t* second = feature.I32() + perRow;
    // Offsets of the four views within a row of the result.
    const int fromLeft = 0;
    const int fromBottom = rowBands_;
    const int fromRight = rowBands_ + colBands_;
    const int fromTop = 2 * rowBands_ + colBands_;
    auto add = [&](int slot, PeripheralDistances d) {
        first[slot] += d.first;
        second[slot] += d.second;
    };

    const std::uint8_t* pixels = image.U8();
    for (int r = 0; r < h; ++r) {
        const int band = grid.RowBand(r);
        if (band < 0)
            continue;
        const std::uint8_t* row = pixels + static_cast<std::size_t>(r) * w;
        add(fromLeft + band, ScanLine(row, 1, w));
        add(fromRight + band, ScanLine(row + w - 1, -1, w));
    }
    for (int c = 0; c < w; ++c) {
        const int band = grid.ColBand(c);
        if (band < 0)
            continue;
        add(fromTop + band, ScanLine(pixels + c, w, h));
        add(fromBottom + band, ScanLine(pixels + static_cast<std::size_t>(h - 1) * w + c, -w, h));
    }
    return feature;
}

}  // namespace lumigrab::ocr
