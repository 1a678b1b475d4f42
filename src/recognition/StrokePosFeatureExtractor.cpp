/*
 * Builds the stroke-position feature of an 8-bit image. Each row is scanned from both ends and
 * each column from both ends, and the centres of the line's first two ink runs are written, four
 * values per line. Any other pixel type, or an empty image, returns the feature matrix without
 * writing into it.
 */
#include "recognition/StrokePosFeatureExtractor.h"

#include <cstddef>

namespace lumigrab::ocr {

namespace {

// Writes the centres of the first two ink runs of a line of `length` pixels read from `start`
// in steps of `step`.
void RunCentres(const std::uint8_t* start, std::ptrdiff_t step, int length, float* out) {
    // `i` carries over between the two runs, so the search for the second run starts where the
    // first ended.
    int i = 0;
    for (int run = 0; run < 2; ++run) {
        while (i < length && start[i * step] == 0)
            ++i;
        if (i == length) {
            // With no further ink the centre is length - 1, for example 31 in a 32-pixel row. A
            // missing first run makes the second missing too.
            out[run] = static_cast<float>(length - 1);
            continue;
        }
        double weighted = 0.0;
        double weight = 0.0;
        for (; i < length && start[i * step] != 0; ++i) {
            weighted += static_cast<double>(i) * start[i * step];
            weight += start[i * step];
        }
        // The loop ran at least once on a non-zero pixel, so `weight` is positive here.
        out[run] = static_cast<float>(weighted / weight);
    }
}

}  // namespace

TplMatrix CStrokePosFeatureExtractorImp::Extract(const TplMatrix& image, int) const {
    const int h = image.Rows();
    const int w = image.Cols();
    TplMatrix feature(kTplFloat32, 1, 4 * (h + w));
    if (image.Type() != kTplUInt8 || h == 0 || w == 0)
        return feature;
    const std::uint8_t* pixels = image.U8();
    float* out = feature.F32();
    for (int r = 0; r < h; ++r, out += 4) {
        // The pixels are read as rows packed one after another, w bytes apart.
        const std::uint8_t* row = pixels + static_cast<std::size_t>(r) * w;
        RunCentres(row, 1, w, out);
        // The reversed scan starts at the row's last pixel and steps by -1, so positions count
        // from the right edge.
        RunCentres(row + w - 1, -1, w, out + 2);
    }
    for (int c = 0; c < w; ++c, out += 4) {
        RunCentres(pixels + c, w, h, out);
        RunCentres(pixels + static_cast<std::size_t>(h - 1) * w + c, -w, h, out + 2);
    }
    return feature;
}

}  // namespace lumigrab::ocr
