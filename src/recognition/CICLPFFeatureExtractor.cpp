/*
 * Counts stroke directions per zone. The image is thinned first. At each skeleton pixel inside the
 * grid, the ink runs through it in four orientations are measured in the unthinned image. The
 * longest run, and a near tie, each add one to the zone's cell in their orientation plane.
 */
#include "recognition/CICLPFFeatureExtractor.h"

#include "recognition/InkLines.h"
#include "recognition/ZoneGrid.h"

#include <array>
#include <cstddef>

namespace lumigrab::ocr {

TplMatrix CCICLPFFeatureExtractorImp::Extract(const TplMatrix& image, int) const {
    const int h = image.Rows();
    const int w = image.Cols();
    const ZoneGrid grid(h, w, zoneRows_, zoneCols_);
    TplMatrix feature(kTplInt32, 4, grid.Count());
    // An empty grid, or an image that is not 8-bit, returns the matrix as created, with nothing
    // counted.
    if (grid.Empty() || image.Type() != kTplUInt8)
        return feature;
    const TplMatrix skeleton = processor_.Skeleton(image);
    std::int32_t* planes = feature.I32();
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const int zone = grid.Zone(r, c);
            if (zone < 0 || skeleton.U8()[static_cast<std::size_t>(r) * w + c] == 0)
                continue;
            std::array<int, 4> runs{};
            int longest = 0;
            for (int o = 0; o < 4; ++o) {
                runs[o] = InkRunThrough(image.U8(), h, w, r, c, kInkOrientations[o]);
                if (runs[o] > runs[longest])
                    longest = o;
            }
            if (runs[longest] < minRun_)
                continue;
            int second = -1;
            for (int o = 0; o < 4; ++o) {
                if (o != longest && (second < 0 || runs[o] > runs[second]))
                    second = o;
            }
            planes[longest * grid.Count() + zone] += 1;
            // Example with minRun 3: runs 5, 4, 2, 1 count in planes 0 and 1, while runs 5, 3, 2,
            // 1 count only in plane 0.
            if (runs[second] >= minRun_ && runs[longest] - runs[second] <= 1)
                planes[second * grid.Count() + zone] += 1;
        }
    }
    return feature;
}

}  // namespace lumigrab::ocr
