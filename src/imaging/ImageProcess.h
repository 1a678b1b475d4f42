// Illumination flattening of photographed documents.
//
// A page under a desk lamp is brighter in the middle than at its edges and may carry the
// shadow of the camera arm. The bare paper's brightness is estimated on a coarse grid (cells
// that are mostly ink or objects are dropped, each grid column is smoothed by a quadratic, gaps
// take the nearest column), and divided out of the brightness channel, so the paper becomes
// evenly white while ink keeps its contrast.
//
// Thread rule: reentrant; the class holds no data. Calls may use OpenCV's worker threads.
#pragma once

#include <opencv2/core.hpp>

namespace lumigrab {

class CImageProcess {
public:
    virtual ~CImageProcess();

    // Flattens the lighting of an 8-bit one-channel (gray) or three-channel (BGR) page into
    // `out`. True when the page was flattened; false when it was left as it is (empty,
    // unsupported type, or paper darker than a mean of 120), in which case `out` receives a
    // copy of `in`. `in` and `out` may be the same matrix.
    bool RemoveShadow(const cv::Mat& in, cv::Mat& out) const;
};

}  // namespace lumigrab
