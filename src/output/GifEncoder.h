// GIF writer (giflib). Colour images are reduced to a 256-colour palette that libimagequant's
// quantiser chooses on a sample of the pixels, each pixel taking its nearest palette colour;
// grey images use a palette of the 256 grey levels and keep every value.
//
// Thread rule: stateless; Encode is reentrant.
#pragma once

#include "output/ImageEncoder.h"

namespace lumigrab {

class GifEncoder : public IImageEncoder {
public:
    // 8-bit images of one or three channels, at most 65535 pixels each way.
    bool Supports(const cv::Mat& image) const override;
    bool Encode(const cv::Mat& image, int fd, std::string& error) const override;
};

}  // namespace lumigrab
