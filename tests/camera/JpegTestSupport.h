// JPEG frames for tests: ordinary ones through the codec, and four-component (Adobe CMYK)
// ones as print workflows write them, which a camera preview cannot show.
#pragma once

#include <turbojpeg.h>

#include <opencv2/imgcodecs.hpp>

#include <cstdint>
#include <vector>

namespace lumigrab::testing {

inline std::vector<uint8_t> Jpeg(const cv::Mat& image, int quality = 90) {
    std::vector<uint8_t> jpeg;
    cv::imencode(".jpg", image, jpeg, {cv::IMWRITE_JPEG_QUALITY, quality});
    return jpeg;
}

inline std::vector<uint8_t> CmykJpeg(int width, int height) {
    std::vector<uint8_t> cmyk(static_cast<size_t>(width) * height * 4, 90);
    tjhandle handle = tjInitCompress();
    unsigned char* data = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> out;
    if (tjCompress2(handle, cmyk.data(), width, width * 4, height, TJPF_CMYK, &data, &size,
                    TJSAMP_444, 90, 0) == 0) {
        out.assign(data, data + size);
    }
    tjFree(data);
    tjDestroy(handle);
    return out;
}

}  // namespace lumigrab::testing
