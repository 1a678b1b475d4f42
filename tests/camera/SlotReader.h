// Test helpers that play the preview's part on a frame slot: wait for a frame, take it.
#pragma once

#include "camera/PacedMjpegSource.h"
#include "camera/frame/FrameSlot.h"
#include "camera/frame/JpegDecoder.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace lumigrab::test {

inline constexpr std::chrono::seconds kFrameBound{60};

struct SlotFrame {
    std::vector<uint8_t> bytes;
    int width = 0;
    int height = 0;
    MediaSubtype subtype;

    cv::Mat Decoded() const { return DecodeJpegFrame(bytes.data(), bytes.size()); }
};

// Copies the frame out of a full slot and frees it for the next one.
inline SlotFrame Take(FrameSlot& slot) {
    SlotFrame frame;
    if (!slot.IsFull())
        return frame;
    frame.bytes.assign(slot.Data(), slot.Data() + slot.Size());
    frame.width = slot.Width();
    frame.height = slot.Height();
    frame.subtype = slot.Subtype();
    slot.Release();
    return frame;
}

// Frees the slot and waits until the source has offered `frames` more frames, so the slot
// holds one produced after this call; empty when none came within the bound.
inline SlotFrame NextFrame(CPacedMjpegSource& source, FrameSlot& slot, std::uint64_t frames = 1) {
    slot.Release();
    const std::uint64_t wanted = source.DeliveredFrames() + frames;
    if (!source.WaitForFrame(wanted, kFrameBound))
        return {};
    return Take(slot);
}

// A frame made after everything asked of the source so far: the frame in flight when the
// request came may still show the old state, the one after it cannot.
inline SlotFrame FrameAfterRequest(CPacedMjpegSource& source, FrameSlot& slot) {
    NextFrame(source, slot);
    return NextFrame(source, slot);
}

// Mean absolute difference per channel value of two same-size pictures.
inline double MeanDifference(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type())
        return 255.0;
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    const cv::Scalar mean = cv::mean(difference);
    return (mean[0] + mean[1] + mean[2]) / 3.0;
}

}  // namespace lumigrab::test
