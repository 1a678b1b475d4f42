// Truevision TGA writer: uncompressed 24-bit true-colour or 8-bit grey images, rows stored
// bottom-up (the format's default origin), ending in the version 2.0 footer.
//
// Thread rule: stateless; Encode is reentrant.
#pragma once

#include "output/ImageEncoder.h"

namespace lumigrab {

class TgaEncoder : public IImageEncoder {
public:
    // 8-bit images of one or three channels, at most 65535 pixels each way.
    bool Supports(const cv::Mat& image) const override;
    bool Encode(const cv::Mat& image, int fd, std::string& error) const override;
};

}  // namespace lumigrab
