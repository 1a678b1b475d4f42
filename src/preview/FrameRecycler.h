// Frame-sized buffers for the rendering thread that come back for reuse when the last matrix
// holding them goes away, on whichever thread that happens. A fresh buffer of a 13-megapixel
// frame costs about three times the copy into it (the kernel hands out and clears every page
// on first touch), which alone would eat a third of a 15 fps frame interval.
//
// It is an OpenCV matrix allocator: matrices made by NewFrame() return their buffer here
// instead of freeing it. It lives for the whole process, since frames handed to displays and
// callers may outlive any preview.
//
// Thread rule: thread-safe.
#pragma once

#include <opencv2/core.hpp>

#include <mutex>
#include <vector>

namespace lumigrab {

class FrameRecycler : public cv::MatAllocator {
public:
    static FrameRecycler& Instance();

    // A continuous matrix of that size and type, on a recycled buffer when one of that byte
    // size is free.
    cv::Mat NewFrame(cv::Size size, int type);

    // Buffers kept for reuse at most; more are freed.
    static constexpr size_t kMaxFreeBuffers = 4;

    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step,
                           cv::AccessFlag flags, cv::UMatUsageFlags usage) const override;
    bool allocate(cv::UMatData* data, cv::AccessFlag flags,
                  cv::UMatUsageFlags usage) const override;
    void deallocate(cv::UMatData* data) const override;

private:
    FrameRecycler() = default;

    struct FreeBuffer {
        size_t bytes;
        uchar* data;
    };
    mutable std::mutex mutex_;
    mutable std::vector<FreeBuffer> free_;
};

}  // namespace lumigrab
