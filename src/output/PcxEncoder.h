// ZSoft PCX writer (version 5, run-length encoded): 8-bit grey images as one plane with a grey
// palette at the end of the file, 24-bit colour images as three planes (red, green, blue) per
// row.
//
// Thread rule: stateless; Encode is reentrant.
#pragma once

#include "output/ImageEncoder.h"

namespace lumigrab {

class PcxEncoder : public IImageEncoder {
public:
    // 8-bit images of one or three channels, at most 65534 pixels each way (a row of a plane
    // holds an even number of bytes, counted in 16 bits).
    bool Supports(const cv::Mat& image) const override;
    bool Encode(const cv::Mat& image, int fd, std::string& error) const override;
};

}  // namespace lumigrab
