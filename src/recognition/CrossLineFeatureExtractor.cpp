/*
 * Counts, per zone of the image and per line orientation, the ink pixels that lie on runs at least
 * minRun_ long. For each of four orientations a byte mask is cleared, each run that is long enough
 * is painted into it, and the mask is then tallied zone by zone into that orientation's block of
 * the result.
 */
#include "recognition/CrossLineFeatureExtractor.h"

#include "recognition/InkLines.h"
#include "recognition/ZoneGrid.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

namespace lumigrab::ocr {

TplMatrix CCrossLineFeatureExtractor::Extract(const TplMatrix& image, int) const {
    if (!image.Valid()) {
        std::fputs("Input parameter pCharacter is null.\n", stdout);
        return {};
    }
    const int h = image.Rows();
    const int w = image.Cols();
    const ZoneGrid grid(h, w);
    std::vector<std::uint8_t> marked;
    try {
        marked.resize(static_cast<std::size_t>(h) * w);
    } catch (const std::bad_alloc&) {
        std::fputs("create ppixels error.\n", stdout);
        return {};
    }
    TplMatrix feature(kTplInt32, grid.Count(), 4);
    if (grid.Empty() || image.Type() != kTplUInt8)
        return feature;
    for (int orientation = 0; orientation < 4; ++orientation) {
        const InkStep step = kInkOrientations[orientation];
        // Cleared for each orientation so its counts see only its own runs; a pixel on two
        // overlapping runs of one orientation still counts once.
        std::fill(marked.begin(), marked.end(), 0);
        ForEachInkRun(image.U8(), h, w, step, [&](int r, int c, int length) {
            if (length < minRun_)
                return;
            for (int k = 0; k < length; ++k)
                marked[static_cast<std::size_t>(r + k * step.dr) * w + c + k * step.dc] = 1;
        });
        std::int32_t* counts = feature.I32() + orientation * grid.Count();
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                const int zone = grid.Zone(r, c);
                // A negative zone means the pixel lies in no zone, so it is not counted.
                if (zone >= 0 && marked[static_cast<std::size_t>(r) * w + c])
                    ++counts[zone];
            }
        }
    }
    return feature;
}

}  // namespace lumigrab::ocr
