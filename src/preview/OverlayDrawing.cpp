/*
 * Two helpers for burning overlay images into frames. PasteClipped copies only the part of a patch
 * inside the frame. TurnOnSquareCanvas rotates an image onto a square large enough that no corner
 * is cut.
 */
#include "preview/OverlayDrawing.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace lumigrab {

void PasteClipped(cv::Mat& frame, const cv::Mat& patch, cv::Point origin) {
    // For a 640 x 480 frame and a 100 x 100 patch at (600, -20), the target is (600, 0, 40, 80),
    // and the patch part is (0, 20, 40, 80).
    const cv::Rect target = cv::Rect(origin, patch.size()) & cv::Rect(0, 0, frame.cols, frame.rows);
    if (target.empty())
        return;
    patch(target - origin).copyTo(frame(target));
}

cv::Mat TurnOnSquareCanvas(const cv::Mat& image, double angle, const cv::Scalar& background) {
    // The diagonal fits the image at any angle; 300 x 400 gives a side of 500.
    const int side = static_cast<int>(std::ceil(std::hypot(image.cols, image.rows)));
    const cv::Point2f centre(side / 2.0f, side / 2.0f);
    // OpenCV turns counter-clockwise for positive angles (y pointing down), hence the sign.
    cv::Mat turn = cv::getRotationMatrix2D(centre, -angle * 180.0 / CV_PI, 1.0);
    // Shifts the turned image so its centre lands on the canvas centre.
    turn.at<double>(0, 2) += (side - image.cols) / 2.0;
    turn.at<double>(1, 2) += (side - image.rows) / 2.0;
    cv::Mat canvas;
    cv::warpAffine(image, canvas, turn, cv::Size(side, side), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   background);
    return canvas;
}

}  // namespace lumigrab
