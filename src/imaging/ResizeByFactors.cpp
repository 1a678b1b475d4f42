#include "imaging/ResizeByFactors.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace lumigrab {

cv::Size ScaledSize(cv::Size size, double fx, double fy) {
    return {cv::saturate_cast<int>(size.width * fx), cv::saturate_cast<int>(size.height * fy)};
}

cv::Mat ResizeByFactors(const cv::Mat& image, double fx, double fy, int interpolation) {
    cv::Mat scaled;
    if (image.empty())
        return scaled;
    const cv::Size size = ScaledSize(image.size(), fx, fy);
    if (size.width >= 1 && size.height >= 1) {
        // Given the factors themselves, cv::resize samples exactly as every earlier reduction
        // of the same picture did.
        cv::resize(image, scaled, cv::Size(), fx, fy, interpolation);
    } else {
        cv::resize(image, scaled, {std::max(size.width, 1), std::max(size.height, 1)}, 0, 0,
                   interpolation);
    }
    return scaled;
}

}  // namespace lumigrab
