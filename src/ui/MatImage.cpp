/*
 * Wraps an OpenCV BGR matrix in a QImage without a further pixel copy: a heap cv::Mat owns the
 * pixels, and the QImage cleanup callback deletes it once the last copy of the image is gone.
 */
#include "ui/MatImage.h"

#include <opencv2/imgproc.hpp>

namespace lumigrab {

QImage ImageOfBgr(const cv::Mat& bgr) {
    if (bgr.empty() || bgr.type() != CV_8UC3)
        return {};
    auto* kept = new cv::Mat(bgr);
    return QImage(
        kept->data, kept->cols, kept->rows, static_cast<qsizetype>(kept->step),
        QImage::Format_BGR888, [](void* matrix) { delete static_cast<cv::Mat*>(matrix); }, kept);
}

QImage ScreenImageOfBgr(const cv::Mat& bgr) {
    if (bgr.empty() || bgr.type() != CV_8UC3)
        return {};
    auto* kept = new cv::Mat;
    // Converted into a new matrix, so this image owns its own four-byte pixels rather than sharing
    // the source's.
    cv::cvtColor(bgr, *kept, cv::COLOR_BGR2BGRA);
    return QImage(
        kept->data, kept->cols, kept->rows, static_cast<qsizetype>(kept->step),
        QImage::Format_RGB32, [](void* matrix) { delete static_cast<cv::Mat*>(matrix); }, kept);
}

}  // namespace lumigrab
