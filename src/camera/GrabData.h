// The interface through which a source that decodes frames itself hands out its latest frame.
//
// Threads: thread-safe; an implementation serialises access to its latest frame with its own
// lock, so any thread may ask while the source produces.
#pragma once

#include <opencv2/core/mat.hpp>

namespace tmcam {
class CBGR24Data;
}

namespace lumigrab {

class IGrabData {
public:
    virtual ~IGrabData() = default;

    // Stores the latest frame in the sink as packed BGR rows, bottom row first; false while the
    // source is stopping or before its first frame.
    virtual bool FillPackedFrame(tmcam::CBGR24Data& sink) = 0;
    // A copy of the latest frame; empty while the source is stopping or before its first frame.
    virtual cv::Mat GetFrame() = 0;
};

}  // namespace lumigrab
