#include "imaging/Binarize.h"

#include "imaging/PageImage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace lumigrab {
namespace {

// The background contrast threshold never exceeds this, so pages with strong content do not
// push gray paper into black.
constexpr int kMaxBackgroundContrast = 30;

// Bilinear reduction to one tenth; pictures under 5 pixels keep at least one.
cv::Mat ShrinkToTenth(const cv::Mat& gray) {
    cv::Mat small;
    if (gray.cols >= 5 && gray.rows >= 5) {
        cv::resize(gray, small, cv::Size(), 0.1, 0.1, cv::INTER_LINEAR);
    } else {
        const cv::Size size(std::max(1, cvRound(gray.cols * 0.1)),
                            std::max(1, cvRound(gray.rows * 0.1)));
        cv::resize(gray, small, size, 0, 0, cv::INTER_LINEAR);
    }
    return small;
}

}  // namespace

cv::Mat Binarize(cv::Mat image, int structureSize, int backgroundWindow, double ratio) {
    if (!IsPageImage(image))
        return {};
    cv::Mat gray;
    if (image.channels() > 1) {
        cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
    } else {
        gray = image;
    }

    // Background rule: the paper level from a median over a wide window, estimated on a tenth.
    const cv::Mat small = ShrinkToTenth(gray);
    cv::Mat smallBackground;
    cv::medianBlur(small, smallBackground, 2 * (backgroundWindow / 20) + 1);
    cv::Mat contrast, unused;
    cv::absdiff(small, smallBackground, contrast);
    const int backgroundThreshold =
        std::min(static_cast<int>(
                     cv::threshold(contrast, unused, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU)),
                 kMaxBackgroundContrast);
    cv::Mat background;
    cv::resize(smallBackground, background, gray.size(), 0, 0, cv::INTER_LINEAR);
    cv::subtract(background, cv::Scalar::all(backgroundThreshold), background);
    cv::Mat lowContrastRule;
    cv::compare(gray, background, lowContrastRule, cv::CMP_GT);

    // Local range rule for strokes and edges.
    cv::Mat blurred;
    cv::GaussianBlur(gray, blurred, cv::Size(5, 5), 0, 0);
    const cv::Mat square =
        cv::getStructuringElement(cv::MORPH_RECT, cv::Size(structureSize, structureSize));
    cv::Mat localMax, localMin;
    cv::dilate(blurred, localMax, square, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    cv::erode(blurred, localMin, square, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    cv::Mat range;
    cv::subtract(localMax, localMin, range);
    cv::Mat highContrast;
    cv::threshold(range, highContrast, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    cv::Mat localThreshold;
    range.convertTo(localThreshold, CV_8U, ratio);
    cv::subtract(localMax, localThreshold, localThreshold);
    cv::Mat highContrastRule;
    cv::compare(gray, localThreshold, highContrastRule, cv::CMP_GT);

    cv::Mat result;
    cv::bitwise_and(highContrastRule, highContrast, result);
    cv::bitwise_and(lowContrastRule, ~highContrast, lowContrastRule);
    cv::bitwise_or(result, lowContrastRule, result);
    return result;
}

}  // namespace lumigrab
