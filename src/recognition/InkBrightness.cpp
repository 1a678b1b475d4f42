#include "recognition/InkBrightness.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace lumigrab::ocr {

void NormalizeInkBrightness(cv::Mat& image) {
    // Whole numbers: the sum is exact, as a double's would be for any character image.
    std::int64_t sum = 0;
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
    const double mean = static_cast<double>(sum) / count;
    // Each of the 256 values is scaled once instead of once per pixel.
    std::array<std::uint8_t, 256> scaled{};
    for (int value = 0; value < 256; ++value)
        scaled[value] = static_cast<std::uint8_t>(std::min(255.0, 128.0 * value / mean));
    for (int y = 0; y < image.rows; ++y) {
        std::uint8_t* row = image.ptr<std::uint8_t>(y);
        for (int x = 0; x < image.cols; ++x)
            row[x] = scaled[row[x]];
    }
}

}  // namespace lumigrab::ocr
