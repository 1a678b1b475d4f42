/*
 * Scales only the part of a frame the display shows. The source rectangle is mapped back to the
 * whole frame pixels it covers; only that region is resized, and the window matching the source's
 * sub-pixel position is copied into a white image of the source's size.
 */
#include "ui/VisiblePart.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace lumigrab {

cv::Mat ScaleVisiblePart(const cv::Mat& frame, double scale, const cv::Rect& source) {
    // Nothing to show gives an empty Mat.
    if (frame.empty() || scale <= 0 || source.area() <= 0)
        return {};
    // The whole frame pixels the visible part covers, scaled on their own, then cut to the
    // sub-pixel position of the visible part.
    const double left = source.x / scale, top = source.y / scale;
    const double right = (source.x + source.width) / scale;
    const double bottom = (source.y + source.height) / scale;
    // Example: scale 3, source x 100 gives left 33.33, so the region starts at frame column 33.
    // The intersection cuts away any part past the frame.
    const cv::Rect covered =
        cv::Rect(
            cv::Point(static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top))),
            cv::Point(static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(bottom)))) &
        cv::Rect(0, 0, frame.cols, frame.rows);
    if (covered.area() <= 0)
        return {};
    const cv::Size scaledSize(std::max(1, static_cast<int>(std::lround(covered.width * scale))),
                              std::max(1, static_cast<int>(std::lround(covered.height * scale))));
    cv::Mat scaled;
    cv::resize(frame(covered), scaled, scaledSize, 0, 0,
               scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    // White stays wherever the scaled region does not reach, for example after rounding.
    cv::Mat visible(source.size(), CV_8UC3, cv::Scalar(255, 255, 255));
    // Example: left 33.33 with covered.x 33 at scale 3 gives an offset of lround(1.0) = 1 pixel.
    const cv::Point offset(static_cast<int>(std::lround((left - covered.x) * scale)),
                           static_cast<int>(std::lround((top - covered.y) * scale)));
    const cv::Rect from = cv::Rect(offset, source.size()) & cv::Rect(cv::Point(), scaled.size());
    if (from.area() > 0)
        scaled(from).copyTo(visible(cv::Rect(cv::Point(), from.size())));
    return visible;
}

}  // namespace lumigrab
