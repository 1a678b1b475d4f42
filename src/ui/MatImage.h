// Qt images that share the pixels of OpenCV matrices instead of copying them.
#pragma once

#include <QImage>

#include <opencv2/core.hpp>

namespace lumigrab {

// A QImage over a CV_8UC3 (BGR) matrix; the matrix is kept alive as long as the image (or a
// copy of it) exists. Null for an empty or other matrix.
QImage ImageOfBgr(const cv::Mat& bgr);
// The picture of a CV_8UC3 (BGR) matrix in the layout screens take without conversion
// (QImage::Format_RGB32, blue-green-red-alpha bytes), so painting it is a plain copy.
QImage ScreenImageOfBgr(const cv::Mat& bgr);

}  // namespace lumigrab
