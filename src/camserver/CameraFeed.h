// What the camera server serves of one camera: its latest JPEG frame as the camera delivers
// it, its resolutions, and a resolution change.
//
// Threads: thread-safe; every connection of the server asks from its own thread.
#pragma once

#include <opencv2/core/types.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumigrab {

struct FeedFrame {
    std::shared_ptr<const std::vector<unsigned char>> jpeg;  // null before the first frame
    std::uint64_t sequence = 0;                              // 1, 2, ... in order of arrival
};

class ICameraFeed {
public:
    virtual ~ICameraFeed() = default;

    // The first frame newer than `after`, waiting at most `bound`; a null frame when none came.
    virtual FeedFrame WaitForFrame(std::uint64_t after, std::chrono::milliseconds bound) = 0;
    // The sizes the camera offers, largest first where the camera says; never empty once a
    // frame has arrived (the frame's own size then).
    virtual std::vector<cv::Size> Resolutions() = 0;
    virtual bool SetResolution(cv::Size size) = 0;
};

}  // namespace lumigrab
