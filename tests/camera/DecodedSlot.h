// Test helper that plays the preview's part for sources that hand over decoded BGR frames.
#pragma once

#include "camera/frame/FrameSlot.h"

#include <opencv2/core.hpp>

#include <chrono>
#include <thread>

namespace lumigrab::test {

// Frees the slot, waits at most `bound` for the next frame and takes it as a picture; empty
// when none came or it is not decoded BGR.
inline cv::Mat NextDecodedPicture(FrameSlot& slot, std::chrono::seconds bound) {
    slot.Release();
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!slot.IsFull()) {
        if (std::chrono::steady_clock::now() > deadline)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    cv::Mat picture;
    if (slot.Subtype() == kSubtypeDecodedBGR && slot.Size() >= slot.Width() * slot.Height() * 3) {
        picture = cv::Mat(slot.Height(), slot.Width(), CV_8UC3, const_cast<uint8_t*>(slot.Data()))
                      .clone();
    }
    slot.Release();
    return picture;
}

}  // namespace lumigrab::test
