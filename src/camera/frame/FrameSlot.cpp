/*
 * Implements the producer side of the slot: Reserve grows a reused buffer only when a larger frame
 * arrives, Publish stores the frame's size, geometry and subtype and then flips the state to full,
 * and Fill runs the two around one copy.
 */
#include "camera/frame/FrameSlot.h"

#include "camera/frame/FrameWakeup.h"

#include <cstring>
#include <new>

namespace lumigrab {

namespace {
constexpr int32_t kSpareBytes = 64;
}

bool FrameSlot::IsWritable() const {
    const int32_t state = state_.load(std::memory_order_acquire);
    return state == kNeverFilled || state == kConsumed;
}

uint8_t* FrameSlot::Reserve(int32_t length) {
    if (length <= 0 || !IsWritable())
        return nullptr;
    if (capacity_ < length) {
        data_.reset();
        capacity_ = 0;
        // The old buffer is freed before the new one is allocated, so a failed allocation leaves
        // no buffer and capacity 0 rather than a stale size.
        data_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(length) + kSpareBytes]);
        if (!data_)
            return nullptr;
        capacity_ = length;
    }
    return data_.get();
}

void FrameSlot::Publish(int32_t length, int32_t width, int32_t height,
                        const MediaSubtype& subtype) {
    size_ = length;
    width_ = width;
    height_ = height;
    subtype_ = subtype;
    // The release store comes after the field writes, so a consumer whose acquire load sees kFull
    // also sees those fields.
    state_.store(kFull, std::memory_order_release);
    if (wakeup_)
        wakeup_->Notify();
}

bool FrameSlot::Fill(const uint8_t* data, int32_t length, int32_t width, int32_t height,
                     const MediaSubtype& subtype) {
    if (!data)
        return false;
    uint8_t* buffer = Reserve(length);
    if (!buffer)
        return false;
    std::memcpy(buffer, data, static_cast<size_t>(length));
    Publish(length, width, height, subtype);
    return true;
}

}  // namespace lumigrab
