/*
 * Draws a dark grey BGR frame of the requested size, with two centred light lines of text naming
 * the unreachable server, scaled to the frame's width.
 */
#include "camera/http/UnreachableFrame.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace lumigrab {

cv::Mat RenderUnreachableFrame(cv::Size size, const std::string& address) {
    cv::Mat frame(size, CV_8UC3, cv::Scalar(48, 48, 48));
    const std::string lines[] = {"Camera server " + address + " cannot be reached.",
                                 "Retrying every second..."};
    // Text about three quarters of the width, whatever the frame size.
    constexpr int kFont = cv::FONT_HERSHEY_SIMPLEX;
    int baseline = 0;
    const cv::Size unit = cv::getTextSize(lines[0], kFont, 1.0, 2, &baseline);
    // The scale is measured from the first line at scale 1. If that line is 600 pixels wide, a
    // 1280-wide frame gives 0.75·1280/600 = 1.6 and a thickness of 3. The 0.3 is the floor for
    // narrow frames, and max(1, …) keeps the division away from zero.
    const double scale = std::max(0.3, 0.75 * size.width / std::max(1, unit.width));
    const int thickness = std::max(1, static_cast<int>(scale * 2));
    const int lineHeight = static_cast<int>(unit.height * scale * 2);
    int y = size.height / 2 - lineHeight / 2;
    for (const std::string& line : lines) {
        const cv::Size extent = cv::getTextSize(line, kFont, scale, thickness, &baseline);
        cv::putText(frame, line, {(size.width - extent.width) / 2, y}, kFont, scale,
                    cv::Scalar(240, 240, 240), thickness, cv::LINE_AA);
        y += lineHeight;
    }
    return frame;
}

}  // namespace lumigrab
