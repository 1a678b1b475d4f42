// Any format OpenCV's codecs write, chosen by a file extension (bmp, png, tif, ras, ...), with
// the codecs' default parameters.
//
// Thread rule: immutable; Encode is reentrant.
#pragma once

#include "output/ImageEncoder.h"

#include <string>

namespace lumigrab {

class OpenCvEncoder : public IImageEncoder {
public:
    // `extension` without the dot, any case.
    explicit OpenCvEncoder(std::string extension);

    // Whether OpenCV has a writer for the extension at all.
    bool HasCodec() const;

    bool Supports(const cv::Mat& image) const override;
    bool Encode(const cv::Mat& image, int fd, std::string& error) const override;

private:
    std::string dotExtension_;
};

}  // namespace lumigrab
