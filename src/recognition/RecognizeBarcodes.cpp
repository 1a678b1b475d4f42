#include "recognition/RecognizeBarcodes.h"

#include "imaging/Binarize.h"
#include "recognition/ZbarScan.h"
#include "recognition/ZxingScan.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace lumigrab {
namespace {

// The background is estimated on a tenth of the image, so the median works on about one per
// cent of the pixels.
constexpr double kBackgroundScale = 0.1;

// The binarization of the black-and-white colour mode with the ratio of companion pictures.
cv::Mat BlackAndWhitePage(const cv::Mat& image) {
    return Binarize(image, kBinarizeStructureSize, kBinarizeBackgroundWindow,
                    kBinarizeRatioCompanion);
}

// 255 where the gray value is above the smoothed background lowered by the offset, else 0.
cv::Mat BelowBackground(const cv::Mat& image, const BackgroundThreshold& threshold) {
    cv::Mat gray;
    if (image.channels() > 1) {
        cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
    } else {
        gray = image;
    }
    // At least one pixel, so tiny images still get a background.
    const cv::Size reduced(std::max(1, cvRound(gray.cols * kBackgroundScale)),
                           std::max(1, cvRound(gray.rows * kBackgroundScale)));
    cv::Mat small;
    cv::resize(gray, small, reduced, 0, 0, cv::INTER_LINEAR);
    const int aperture = 2 * ((4 * std::max(threshold.window, 0) + 1) / 20) + 1;
    cv::medianBlur(small, small, aperture);
    cv::Mat background;
    cv::resize(small, background, gray.size(), 0, 0, cv::INTER_LINEAR);
    cv::subtract(background, cv::Scalar::all(threshold.offset), background);
    cv::Mat binary;
    cv::compare(gray, background, binary, cv::CMP_GT);
    return binary;
}

bool SupportedImage(const cv::Mat& image) {
    return image.depth() == CV_8U &&
           (image.channels() == 1 || image.channels() == 3 || image.channels() == 4);
}

}  // namespace

bool RecognizeBarcodes(BarcodeList& list, const cv::Mat& image,
                       const BackgroundThreshold& threshold, bool direct) {
    list.clear();
    if (image.empty())
        return false;
    if (direct || !SupportedImage(image))
        return ScanBarcodes(image, list);
    try {
        return ScanBarcodes(BelowBackground(image, threshold), list);
    } catch (const cv::Exception&) {
        return false;
    }
}

void ReadImageBarcodes(const cv::Mat& image, bool binary, BarcodeList& found) {
    BarcodeList codes;
    RecognizeBarcodes(codes, image, kSaveStageThreshold, binary);
    if (codes.empty()) {
        RecognizeBarcodes(codes, BlackAndWhitePage(image), kSaveStageThreshold, true);
    }
    if (codes.empty())
        ScanBarcodesWithZxing(image, codes);
    found.insert(found.end(), codes.begin(), codes.end());
}

}  // namespace lumigrab
