#include "preview/OutlineDetection.h"

#include "imaging/DocumentDetection.h"
#include "imaging/OutlineGeometry.h"

#include <opencv2/imgproc.hpp>

namespace lumigrab {

namespace {

// Frames above this pixel count (a 2592 x 1944 sensor) are reduced further for detection.
constexpr size_t kLargeFramePixels = 5038848;
constexpr int kOutlineThickness = 9;

}  // namespace

std::vector<cv::RotatedRect> DetectPreviewOutlines(const cv::Mat& frame, int mode,
                                                   float threshold) {
    DetectionParameters parameters;
    parameters.workingScale = frame.total() > kLargeFramePixels ? 0.1 : 0.2;
    parameters.minAreaFraction = threshold;
    parameters.thresholdFactor = 8.0;
    std::vector<cv::RotatedRect> outlines;
    if (mode != 0) {
        DetectDocuments(frame, parameters, outlines);
    } else {
        cv::RotatedRect document;
        if (DetectDocument(frame, parameters, document))
            outlines.push_back(document);
    }
    return outlines;
}

void DrawOutlines(cv::Mat& frame, const std::vector<cv::RotatedRect>& outlines, bool highlight) {
    const cv::Scalar colour = highlight ? cv::Scalar(0, 255, 0) : cv::Scalar(255, 0, 0);
    for (const cv::RotatedRect& outline : outlines) {
        const std::vector<cv::Point> corners = ClosedCornerList(outline);
        for (size_t i = 0; i + 1 < corners.size(); ++i) {
            cv::line(frame, corners[i], corners[i + 1], colour, kOutlineThickness, cv::LINE_8);
        }
    }
}

}  // namespace lumigrab
