// The pictures of one capture: each device the device mode shows is read, fitted to its
// configured capture size, run through the document or companion pipeline, and composed onto
// one page where the mode asks for it (device modes 0 to 6).
#pragma once

#include "app/CaptureSources.h"
#include "app/SystemSettings.h"

#include <opencv2/core.hpp>

#include <chrono>
#include <vector>

namespace lumigrab {

struct GrabOptions {
    // How long to wait for a camera that has not delivered its first frame yet (a capture
    // right after start-up); zero takes what is there.
    std::chrono::milliseconds firstFrameWait{0};
};

// The images of this moment, in order; empty when a device the mode needs is missing or
// delivered nothing. Works on a copy of `live`; only the picture-in-picture modes store the
// scaled crop box back into `live`.
std::vector<cv::Mat> GrabAndProcess(SystemSettings& live, const CaptureDevices& devices,
                                    const GrabOptions& options = {});

}  // namespace lumigrab
