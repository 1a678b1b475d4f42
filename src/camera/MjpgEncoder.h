// Compresses BGR pictures into the MJPG frames the self-made sources deliver (libjpeg-turbo).
#pragma once

#include <opencv2/core/mat.hpp>

#include <memory>
#include <vector>

namespace lumigrab {

// One baseline JPEG with 4:2:0 chroma, as UVC cameras send; nullptr when the picture is empty,
// not 8-bit BGR or gray, or the library fails.
std::shared_ptr<const std::vector<unsigned char>> EncodeMjpgFrame(const cv::Mat& picture,
                                                                  int quality);

}  // namespace lumigrab
