// The hand-over record between a frame source (producer) and the preview (consumer).
//
// Thread rule: exactly one producer thread and one consumer thread at a time; the state field
// hands the slot over without a lock. The producer writes only while the state is kNeverFilled
// or kConsumed and publishes with kFull as its last write; the consumer reads only while the
// state is kFull and frees the slot with kConsumed as its last write. A frame that arrives
// while the slot is still full is dropped, so the consumer always sees the older frame whole.
#pragma once

#include "camera/frame/MediaSubtype.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace lumigrab {

class FrameWakeup;

class FrameSlot {
public:
    static constexpr int32_t kNeverFilled = -1;
    static constexpr int32_t kFull = 0;
    static constexpr int32_t kConsumed = 1;

    FrameSlot() = default;
    FrameSlot(const FrameSlot&) = delete;
    FrameSlot& operator=(const FrameSlot&) = delete;

    // Set once by the owner before the slot is shared: notified after every publish.
    void SetWakeup(FrameWakeup* wakeup) { wakeup_ = wakeup; }

    // --- Producer side ---

    // Copies length bytes with their geometry and subtype and marks the slot full. False (the
    // frame dropped, the slot unchanged) when the slot still holds an unconsumed frame, when
    // there is no data, or when the buffer cannot be grown.
    bool Fill(const uint8_t* data, int32_t length, int32_t width, int32_t height,
              const MediaSubtype& subtype);

    // Two-step fill for producers that write the frame in place (a decoder): Reserve() gives a
    // buffer of at least length bytes while the slot is writable (nullptr otherwise), Publish()
    // then marks it full. The buffer stays valid until the next Reserve().
    uint8_t* Reserve(int32_t length);
    void Publish(int32_t length, int32_t width, int32_t height, const MediaSubtype& subtype);

    bool IsWritable() const;

    // --- Consumer side (valid while IsFull()) ---

    bool IsFull() const { return state_.load(std::memory_order_acquire) == kFull; }
    const uint8_t* Data() const { return data_.get(); }
    // Bytes of the frame held now; the buffer may be larger (it never shrinks).
    int32_t Size() const { return size_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    const MediaSubtype& Subtype() const { return subtype_; }
    // Frees the slot for the next frame.
    void Release() { state_.store(kConsumed, std::memory_order_release); }

    // --- Either side ---

    int32_t State() const { return state_.load(std::memory_order_acquire); }
    // Bytes allocated for data (the largest frame so far); the allocation carries 64 spare
    // bytes so that decoders reading a little past the end stay inside it.
    int32_t Capacity() const { return capacity_; }

private:
    std::unique_ptr<uint8_t[]> data_;
    int32_t capacity_ = 0;
    int32_t size_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::atomic<int32_t> state_{kNeverFilled};
    MediaSubtype subtype_{};
    FrameWakeup* wakeup_ = nullptr;
};

}  // namespace lumigrab
