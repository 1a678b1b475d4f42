/*
 * Keeps a small pool of freed frame buffers and hands them out again to matrices made by
 * NewFrame(), so a frame whose byte size was seen before needs no fresh allocation. NewFrame()
 * sets this object as the matrix's allocator before create(). OpenCV then asks allocate() for the
 * buffer and calls deallocate() when the last reference goes, which puts the buffer on the free
 * list under the mutex. Buffers are matched by exact byte size only. The list holds at most
 * kMaxFreeBuffers and drops the oldest first.
 */
#include "preview/FrameRecycler.h"

#include <algorithm>

namespace lumigrab {

FrameRecycler& FrameRecycler::Instance() {
    // Never destroyed: matrices may release their buffers during static destruction.
    static FrameRecycler* recycler = new FrameRecycler;
    return *recycler;
}

cv::Mat FrameRecycler::NewFrame(cv::Size size, int type) {
    cv::Mat frame;
    // The allocator must be set before create(), so that create() and the final release go through
    // this object.
    frame.allocator = this;
    frame.create(size, type);
    return frame;
}

cv::UMatData* FrameRecycler::allocate(int dims, const int* sizes, int type, void* data0,
                                      size_t* step, cv::AccessFlag, cv::UMatUsageFlags) const {
    // The layout OpenCV's standard allocator gives: rows packed without padding.
    size_t total = CV_ELEM_SIZE(type);
    // Works from the last dimension outwards, each step being the bytes of one element of the
    // dimension before it. For 480 x 640 CV_8UC3: step[1] = 3, total = 1920, step[0] = 1920, total
    // = 921600.
    for (int i = dims - 1; i >= 0; --i) {
        if (step) {
            // With caller-supplied data, an explicit step wins over the packed one and sets the
            // running total.
            if (data0 && step[i] != cv::Mat::AUTO_STEP) {
                total = step[i];
            } else {
                step[i] = total;
            }
        }
        total *= sizes[i];
    }
    uchar* data = static_cast<uchar*>(data0);
    if (!data) {
        std::lock_guard lock(mutex_);
        // Only an exact byte-size match is reused; a 1920-byte-row frame of another height never
        // takes this buffer.
        auto match = std::find_if(free_.begin(), free_.end(),
                                  [&](const FreeBuffer& buffer) { return buffer.bytes == total; });
        if (match != free_.end()) {
            data = match->data;
            free_.erase(match);
        }
    }
    if (!data)
        data = static_cast<uchar*>(cv::fastMalloc(total));
    cv::UMatData* u = new cv::UMatData(this);
    u->data = u->origdata = data;
    u->size = total;
    if (data0)
        u->flags |= cv::UMatData::USER_ALLOCATED;
    return u;
}

bool FrameRecycler::allocate(cv::UMatData* data, cv::AccessFlag, cv::UMatUsageFlags) const {
    // Buffers live in host memory only, so there is nothing to map and any non-null record counts
    // as allocated.
    return data != nullptr;
}

void FrameRecycler::deallocate(cv::UMatData* u) const {
    if (!u)
        return;
    if (!(u->flags & cv::UMatData::USER_ALLOCATED) && u->origdata) {
        std::lock_guard lock(mutex_);
        // At kMaxFreeBuffers (4) entries, the front entry, the longest-held one, is freed to make
        // room.
        if (free_.size() >= kMaxFreeBuffers) {
            // Keep the newest sizes: the oldest free buffer is most likely of a size no
            // longer streamed.
            cv::fastFree(free_.front().data);
            free_.erase(free_.begin());
        }
        free_.push_back({u->size, u->origdata});
    }
    delete u;
}

}  // namespace lumigrab
