#include "preview/FrameBufferPool.h"

#include <algorithm>

namespace lumigrab {

namespace {

// True when the pool's own matrix is the buffer's only reference. Other threads drop their
// references with atomic decrements, so an acquiring load sees their last use finished.
bool SoleOwner(const cv::Mat& buffer) {
    return buffer.u && __atomic_load_n(&buffer.u->refcount, __ATOMIC_ACQUIRE) == 1;
}

}  // namespace

cv::Mat FrameBufferPool::Acquire(cv::Size size, int type) {
    for (const cv::Mat& buffer : buffers_) {
        if (buffer.size() == size && buffer.type() == type && SoleOwner(buffer))
            return buffer;
    }
    cv::Mat fresh(size, type);
    if (buffers_.size() >= capacity_) {
        // Make room: a buffer of another size nobody uses, else the oldest one (it stays alive
        // for whoever still holds it).
        auto unused = std::find_if(buffers_.begin(), buffers_.end(), SoleOwner);
        buffers_.erase(unused != buffers_.end() ? unused : buffers_.begin());
    }
    buffers_.push_back(fresh);
    return fresh;
}

}  // namespace lumigrab
