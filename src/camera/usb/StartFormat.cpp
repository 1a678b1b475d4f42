/*
 * Picks a starting stream format for a camera that is not streaming: the stored size in the stored
 * fourcc, or else the largest-area MJPEG size the camera offers. It applies that format at the
 * camera's current frame rate, unless the camera already has that exact format.
 */
#include "camera/usb/StartFormat.h"

#include "camera/usb/UsbCamra.h"

#include <linux/videodev2.h>

#include <optional>

namespace lumigrab {

bool StartAtCaptureSize(CUSBCamra& camera, int storedWidth, int storedHeight, bool compressed) {
    std::optional<FrameFormat> start;
    if (storedWidth >= 1 && storedHeight >= 1) {
        // The camera takes the size it lists nearest to this one in that format.
        start = FrameFormat{compressed ? V4L2_PIX_FMT_MJPEG : V4L2_PIX_FMT_YUYV, storedWidth,
                            storedHeight};
    } else {
        const auto area = [](const FrameFormat& f) {
            return static_cast<long long>(f.width) * f.height;
        };
        for (const FrameFormat& format : camera.OfferedFormats()) {
            // Strictly greater, so among equal areas the first one listed wins.
            if (format.fourcc == V4L2_PIX_FMT_MJPEG && (!start || area(format) > area(*start)))
                start = format;
        }
    }
    if (!start || camera.StreamFormat() == *start)
        return true;
    return camera.SetStreamFormat(*start, camera.FrameRate()) == S_OK;
}

}  // namespace lumigrab
