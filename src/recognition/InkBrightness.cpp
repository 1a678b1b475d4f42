#include "recognition/InkBrightness.h"

#include <algorithm>
#include <cstdint>

namespace lumigrab::ocr {

void NormalizeInkBrightness(cv::Mat& image) {
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < image.rows; ++y) {
        const std::uint8_t* row = image.ptr<std::uint8_t>(y);
        for (int x = 0; x < image.cols; ++x) {
            if (row[x] >= 5) {
                sum += row[x];
                ++count;
            }
        }
    }
    if (count == 0)
        return;
    const double mean = sum / count;
    for (int y = 0; y < image.rows; ++y) {
        std::uint8_t* row = image.ptr<std::uint8_t>(y);
        for (int x = 0; x < image.cols; ++x)
            row[x] = static_cast<std::uint8_t>(std::min(255.0, 128.0 * row[x] / mean));
    }
}

}  // namespace lumigrab::ocr
