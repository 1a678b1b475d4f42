/*
 * Adapts OpenCV's codecs to IImageEncoder, using the extension with a leading dot. HasCodec asks
 * whether OpenCV can write that extension. Encode encodes into a memory buffer and then writes all
 * its bytes to the descriptor. A cv::Exception from either call becomes false.
 */
#include "output/OpenCvEncoder.h"

#include "imaging/OpenCvCodecs.h"

#include <vector>

namespace lumigrab {

OpenCvEncoder::OpenCvEncoder(std::string extension) : dotExtension_(".") {
    dotExtension_ += extension;
}

bool OpenCvEncoder::HasCodec() const {
    try {
        return OpenCvCodecsCanWrite(dotExtension_);
    } catch (const cv::Exception&) {
        return false;
    }
}

bool OpenCvEncoder::Supports(const cv::Mat& image) const {
    const int channels = image.channels();
    // Depth is not checked here; only the channel count limits what is offered to OpenCV.
    return channels == 1 || channels == 3 || channels == 4;
}

bool OpenCvEncoder::Encode(const cv::Mat& image, int fd, std::string& error) const {
    std::vector<uchar> bytes;
    try {
        if (!EncodeWithOpenCvCodecs(dotExtension_, image, bytes)) {
            error = "the " + dotExtension_ + " encoder failed";
            return false;
        }
    } catch (const cv::Exception& e) {
        error = e.err;
        return false;
    }
    return WriteAllBytes(fd, bytes.data(), bytes.size(), error);
}

}  // namespace lumigrab
