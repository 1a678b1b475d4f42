/*
 * Builds the list of MJPG and YUYV frame sizes, and the frame rates of one size, by enumerating a
 * node's formats, sizes and intervals with ioctls through IVideoSystem. ListFrameFormats walks the
 * pixel formats and hands each wanted one to AddSizes. AddSizes copies discrete sizes or, for a
 * range, lets AddRange pick representative sizes. Each loop ends at the driver's first refusal or
 * at a fixed cap. SizesOf then filters one pixel format's entries out of the combined list.
 */
#include "camera/usb/V4l2Formats.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <array>

namespace lumigrab {
namespace {

bool Plausible(int width, int height) {
    return width > 0 && height > 0 && width <= kLargestFrameSide && height <= kLargestFrameSide;
}

// Sizes cameras commonly deliver, for drivers that report a range instead of a list.
constexpr std::array<std::array<int, 2>, 12> kCommonSizes{{{320, 240},
                                                           {640, 480},
                                                           {800, 600},
                                                           {1024, 768},
                                                           {1280, 720},
                                                           {1280, 960},
                                                           {1600, 1200},
                                                           {1920, 1080},
                                                           {2048, 1536},
                                                           {2592, 1944},
                                                           {3264, 2448},
                                                           {4160, 3120}}};

// For example, a range from 160x120 to 1920x1080 with step 8 yields 1920x1080 first. Then come
// 1280x960, 1280x720, 1024x768, 800x600, 640x480 and 320x240, each 8-aligned from the minimum;
// 1600x1200 is too tall. Last comes 160x120.
void AddRange(const v4l2_frmsize_stepwise& range, std::uint32_t fourcc,
              std::vector<FrameFormat>& out) {
    const auto fits = [&](int width, int height) {
        // A step of 0 is read as 1, so the modulo below cannot divide by zero.
        const int stepX = std::max<int>(1, static_cast<int>(range.step_width));
        const int stepY = std::max<int>(1, static_cast<int>(range.step_height));
        return width >= static_cast<int>(range.min_width) &&
               width <= static_cast<int>(range.max_width) &&
               height >= static_cast<int>(range.min_height) &&
               height <= static_cast<int>(range.max_height) &&
               (width - static_cast<int>(range.min_width)) % stepX == 0 &&
               (height - static_cast<int>(range.min_height)) % stepY == 0;
    };
    const int maxWidth = static_cast<int>(range.max_width);
    const int maxHeight = static_cast<int>(range.max_height);
    if (Plausible(maxWidth, maxHeight))
        out.push_back({fourcc, maxWidth, maxHeight});
    // Walked from largest to smallest, so the entries follow the maximum in descending size.
    for (auto it = kCommonSizes.rbegin(); it != kCommonSizes.rend(); ++it) {
        const auto [width, height] = *it;
        if (fits(width, height) && !(width == maxWidth && height == maxHeight))
            out.push_back({fourcc, width, height});
    }
    const int minWidth = static_cast<int>(range.min_width);
    const int minHeight = static_cast<int>(range.min_height);
    // The minimum is added unless it equals the maximum or a common size has already added it.
    if (Plausible(minWidth, minHeight) && !(minWidth == maxWidth && minHeight == maxHeight) &&
        std::find(out.begin(), out.end(), FrameFormat{fourcc, minWidth, minHeight}) == out.end()) {
        out.push_back({fourcc, minWidth, minHeight});
    }
}

void AddSizes(IVideoSystem& system, int fd, std::uint32_t fourcc, std::vector<FrameFormat>& out) {
    // A driver that lists sizes without end is stopped after this many.
    constexpr unsigned kMostSizes = 256;
    for (unsigned index = 0; index < kMostSizes; ++index) {
        v4l2_frmsizeenum size{};
        size.index = index;
        size.pixel_format = fourcc;
        // The driver refuses an index past its last size, which ends the list.
        if (system.Ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) < 0)
            return;
        // Stepwise and continuous entries come only at index 0 and stand for the whole list, so
        // the loop stops after handling one.
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            const int width = static_cast<int>(size.discrete.width);
            const int height = static_cast<int>(size.discrete.height);
            if (Plausible(width, height))
                out.push_back({fourcc, width, height});
        } else {
            AddRange(size.stepwise, fourcc, out);
            return;
        }
    }
}

}  // namespace

std::vector<FrameFormat> ListFrameFormats(IVideoSystem& system, int fd) {
    std::vector<FrameFormat> formats;
    constexpr unsigned kMostFormats = 64;
    for (unsigned index = 0; index < kMostFormats; ++index) {
        v4l2_fmtdesc description{};
        description.index = index;
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The first refused index ends the enumeration; later indexes are not tried.
        if (system.Ioctl(fd, VIDIOC_ENUM_FMT, &description) < 0)
            break;
        if (description.pixelformat == V4L2_PIX_FMT_MJPEG ||
            description.pixelformat == V4L2_PIX_FMT_YUYV) {
            AddSizes(system, fd, description.pixelformat, formats);
        }
    }
    return formats;
}

std::vector<FrameFormat> SizesOf(const std::vector<FrameFormat>& formats, std::uint32_t fourcc) {
    std::vector<FrameFormat> sizes;
    for (const FrameFormat& format : formats) {
        // The linear search keeps the first of equal entries, in input order.
        if (format.fourcc == fourcc && std::find(sizes.begin(), sizes.end(), format) == sizes.end())
            sizes.push_back(format);
    }
    return sizes;
}

std::vector<int> ListFrameRates(IVideoSystem& system, int fd, const FrameFormat& format) {
    std::vector<int> rates;
    constexpr unsigned kMostRates = 64;
    for (unsigned index = 0; index < kMostRates; ++index) {
        v4l2_frmivalenum interval{};
        interval.index = index;
        interval.pixel_format = format.fourcc;
        interval.width = static_cast<unsigned>(format.width);
        interval.height = static_cast<unsigned>(format.height);
        if (system.Ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) < 0 ||
            interval.type != V4L2_FRMIVAL_TYPE_DISCRETE) {
            break;
        }
        if (interval.discrete.numerator > 0 && interval.discrete.denominator > 0) {
            // The rate is the denominator over the numerator in whole frames: 1/30 s gives 30, and
            // 1001/30000 s gives 29.
            rates.push_back(
                static_cast<int>(interval.discrete.denominator / interval.discrete.numerator));
        }
    }
    // Sorting through reverse iterators orders the rates descending.
    std::sort(rates.rbegin(), rates.rend());
    return rates;
}

}  // namespace lumigrab
