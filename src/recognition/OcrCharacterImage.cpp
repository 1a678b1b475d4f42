#include "recognition/OcrCharacterImage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumigrab::ocr {

cv::Mat AdaptiveThreshold(const cv::Mat& gray, int blockSize, int offset) {
    cv::Mat binary;
    cv::adaptiveThreshold(gray, binary, 255, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY,
                          blockSize, offset);
    return binary;
}

cv::Mat PrepareCharImage(const cv::Mat& binaryCrop, const cv::Mat& grayCrop) {
    if (binaryCrop.type() != CV_8UC1 || grayCrop.type() != CV_8UC1 ||
        binaryCrop.size() != grayCrop.size()) {
        cv::Mat widened;
        cv::dilate(binaryCrop, widened, cv::Mat());
        cv::Mat character;
        cv::bitwise_and(widened, grayCrop, character);
        return character;
    }
    // What cv::dilate with its 3 x 3 square gives, without its set-up for each of the many
    // small crops of a line: the largest value around each pixel. Like cv::dilate, a crop's
    // neighbours in the image it was cut from count; beyond that image there is nothing.
    cv::Size whole;
    cv::Point at;
    binaryCrop.locateROI(whole, at);
    const int firstRow = at.y > 0 ? -1 : 0;
    const int lastRow =
        at.y + binaryCrop.rows < whole.height ? binaryCrop.rows : binaryCrop.rows - 1;
    const int firstCol = at.x > 0 ? -1 : 0;
    const int lastCol =
        at.x + binaryCrop.cols < whole.width ? binaryCrop.cols : binaryCrop.cols - 1;
    const auto step = static_cast<std::ptrdiff_t>(binaryCrop.step);
    // The largest of each column's three rows, over the columns firstCol to lastCol.
    std::vector<std::uint8_t> columnMax(lastCol - firstCol + 1);
    cv::Mat character(binaryCrop.size(), CV_8UC1);
    for (int r = 0; r < binaryCrop.rows; ++r) {
        const std::uint8_t* centre = binaryCrop.ptr<std::uint8_t>(r);
        const std::uint8_t* above = r - 1 >= firstRow ? centre - step : centre;
        const std::uint8_t* below = r + 1 <= lastRow ? centre + step : centre;
        for (int c = firstCol; c <= lastCol; ++c)
            columnMax[c - firstCol] = std::max({above[c], centre[c], below[c]});
        const std::uint8_t* gray = grayCrop.ptr<std::uint8_t>(r);
        std::uint8_t* out = character.ptr<std::uint8_t>(r);
        for (int c = 0; c < binaryCrop.cols; ++c) {
            const std::uint8_t left = columnMax[std::max(c - 1, firstCol) - firstCol];
            const std::uint8_t right = columnMax[std::min(c + 1, lastCol) - firstCol];
            out[c] = std::max({left, columnMax[c - firstCol], right}) & gray[c];
        }
    }
    return character;
}

}  // namespace lumigrab::ocr
