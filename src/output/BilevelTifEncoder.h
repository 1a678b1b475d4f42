// One-page, one-bit TIF (CCITT Group 4) with a resolution, the black-and-white capture format.
//
// Thread rule: immutable; Encode is reentrant.
#pragma once

#include "output/ImageEncoder.h"

namespace lumigrab {

class BilevelTifEncoder : public IImageEncoder {
public:
    // A resolution below 1 in either direction records 96 x 96.
    BilevelTifEncoder(int xDpi, int yDpi);

    // 8-bit images of one or three channels (three are converted to grey).
    bool Supports(const cv::Mat& image) const override;
    bool Encode(const cv::Mat& image, int fd, std::string& error) const override;

private:
    int xDpi_;
    int yDpi_;
};

}  // namespace lumigrab
