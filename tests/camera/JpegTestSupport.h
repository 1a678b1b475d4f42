// JPEG frames for tests, written and read with TurboJPEG (not through OpenCV's codec stack,
// whose image-format plugins take locks that ThreadSanitizer reports): ordinary ones, and
// four-component (Adobe CMYK) ones as print workflows write them, which a camera preview
// cannot show.
#pragma once

#include <turbojpeg.h>

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace lumigrab::testing {

namespace detail {

inline std::vector<uint8_t> Compress(const uint8_t* pixels, int width, int pitch, int height,
                                     int format, int subsampling, int quality) {
    tjhandle handle = tjInitCompress();
    unsigned char* data = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> out;
    if (tjCompress2(handle, pixels, width, pitch, height, format, &data, &size, subsampling,
                    quality, 0) == 0) {
        out.assign(data, data + size);
    }
    tjFree(data);
    tjDestroy(handle);
    return out;
}

}  // namespace detail

// A colour (CV_8UC3, BGR) or grey (CV_8UC1) image as a JPEG frame.
inline std::vector<uint8_t> Jpeg(const cv::Mat& image, int quality = 90) {
    const bool grey = image.channels() == 1;
    return detail::Compress(image.data, image.cols, static_cast<int>(image.step), image.rows,
                            grey ? TJPF_GRAY : TJPF_BGR, grey ? TJSAMP_GRAY : TJSAMP_420, quality);
}

// The reference decoding: libjpeg-turbo's accurate decoder, colour as BGR, grey as one channel.
inline cv::Mat ReferenceDecode(const std::vector<uint8_t>& jpeg, bool grey) {
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    cv::Mat out;
    if (tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling,
                            &colourspace) == 0) {
        out.create(height, width, grey ? CV_8UC1 : CV_8UC3);
        if (tjDecompress2(handle, jpeg.data(), jpeg.size(), out.data, width,
                          static_cast<int>(out.step), height, grey ? TJPF_GRAY : TJPF_BGR,
                          0) != 0) {
            out.release();
        }
    }
    tjDestroy(handle);
    return out;
}

inline std::vector<uint8_t> CmykJpeg(int width, int height) {
    const std::vector<uint8_t> cmyk(static_cast<size_t>(width) * height * 4, 90);
    return detail::Compress(cmyk.data(), width, width * 4, height, TJPF_CMYK, TJSAMP_444, 90);
}

}  // namespace lumigrab::testing
