// libjpeg adapter: baseline JPEG with a quality and a JFIF density in dots per inch. All of
// libjpeg's error handling stays inside this encoder.
//
// Thread rule: immutable; Encode is reentrant.
#pragma once

#include "output/ImageEncoder.h"

namespace lumigrab {

class JpegEncoder : public IImageEncoder {
public:
    // Densities below 1 or above 65535 cannot be stored; such a pair records 96 x 96.
    JpegEncoder(int quality, int xDpi, int yDpi);

    // 8-bit images of one (grey) or three (BGR) channels.
    bool Supports(const cv::Mat& image) const override;
    bool Encode(const cv::Mat& image, int fd, std::string& error) const override;

private:
    int quality_;
    int xDpi_;
    int yDpi_;
};

}  // namespace lumigrab
