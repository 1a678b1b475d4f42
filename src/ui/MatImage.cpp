#include "ui/MatImage.h"

namespace lumigrab {

QImage ImageOfBgr(const cv::Mat& bgr) {
    if (bgr.empty() || bgr.type() != CV_8UC3)
        return {};
    auto* kept = new cv::Mat(bgr);
    return QImage(
        kept->data, kept->cols, kept->rows, static_cast<qsizetype>(kept->step),
        QImage::Format_BGR888, [](void* matrix) { delete static_cast<cv::Mat*>(matrix); }, kept);
}

}  // namespace lumigrab
