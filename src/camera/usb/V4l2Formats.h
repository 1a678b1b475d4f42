// The frame formats a capture node offers, as the resolution operations list them: MJPG and
// YUYV sizes from the driver's format and frame-size enumerations. Stepwise and continuous
// size ranges become their largest and smallest size and the common sizes between that the
// step allows, so every entry is a size the driver accepts.
//
// Reentrant.
#pragma once

#include "camera/usb/VideoSystem.h"

#include <cstdint>
#include <vector>

namespace lumigrab {

struct FrameFormat {
    std::uint32_t fourcc = 0;  // V4L2_PIX_FMT_MJPEG or V4L2_PIX_FMT_YUYV
    int width = 0;
    int height = 0;

    bool operator==(const FrameFormat&) const = default;
};

// Sizes larger than this on a side are taken for a driver's mistake and left out.
inline constexpr int kLargestFrameSide = 16384;

// Every MJPG and YUYV size in the driver's order; sizes of other pixel formats and sizes that
// are not positive or beyond kLargestFrameSide are left out.
std::vector<FrameFormat> ListFrameFormats(IVideoSystem& system, int fd);

// The sizes of one pixel format, in order, without repeats.
std::vector<FrameFormat> SizesOf(const std::vector<FrameFormat>& formats, std::uint32_t fourcc);

// Frame intervals the driver lists for a size, as frames per second, fastest first; empty when
// it lists none (or a range).
std::vector<int> ListFrameRates(IVideoSystem& system, int fd, const FrameFormat& format);

}  // namespace lumigrab
