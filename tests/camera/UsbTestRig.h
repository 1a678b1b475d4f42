// Test helpers for the USB camera on simulated cameras: the fake system, a slot the test reads
// as the preview would, and waiting for a condition with a bound.
#pragma once

#include "FakeVideoSystem.h"
#include "camera/frame/FrameSlot.h"
#include "camera/usb/UsbCamra.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace lumigrab::test {

inline constexpr std::chrono::seconds kUsbBound{20};

// Looks every millisecond until condition holds, at most kUsbBound; whether it held.
inline bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kUsbBound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline FakeCameraSpec CameraWith(std::vector<FrameFormat> formats) {
    FakeCameraSpec spec;
    spec.formats = std::move(formats);
    return spec;
}

struct UsbRig {
    std::shared_ptr<FakeVideoSystem> system = std::make_shared<FakeVideoSystem>();

    std::unique_ptr<CUSBCamra> MakeCamera() const { return std::make_unique<CUSBCamra>(system); }
};

}  // namespace lumigrab::test
