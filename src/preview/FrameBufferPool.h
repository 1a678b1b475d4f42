// Frame-sized buffers the rendering thread reuses once nobody else holds them. A fresh buffer
// of a 13-megapixel frame costs about three times the copy into it (the kernel hands out and
// clears every page on first touch), which alone would eat a third of a 15 fps frame interval.
//
// Thread rule: thread-bound (the rendering thread). The matrices it hands out may be shared
// with any thread; a buffer comes back into use only when the pool holds its last reference.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace lumigrab {

class FrameBufferPool {
public:
    explicit FrameBufferPool(size_t capacity) : capacity_(capacity) {}

    // A matrix of that size and type: a buffer no one else references any more, or a new one.
    cv::Mat Acquire(cv::Size size, int type);

private:
    size_t capacity_;
    std::vector<cv::Mat> buffers_;
};

}  // namespace lumigrab
