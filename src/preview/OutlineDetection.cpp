/*
 * Runs the document detection for the preview and draws its results. DetectPreviewOutlines picks a
 * working scale from the frame's pixel count and calls the single-document or multi-document
 * detector. PreviewOutlineCorners turns each outline into four points, refined by the perspective
 * cut when deformation is on. DrawOutlines joins those points on the frame.
 */
#include "preview/OutlineDetection.h"

#include "imaging/DocumentDetection.h"
#include "imaging/OutlineGeometry.h"
#include "imaging/Perspective.h"

#include <opencv2/imgproc.hpp>

namespace lumigrab {

namespace {

// Frames above this pixel count (a 2592 x 1944 sensor) are reduced further for detection.
constexpr size_t kLargeFramePixels = 5038848;
constexpr int kOutlineThickness = 9;

double PreviewWorkingScale(const cv::Mat& frame) {
    // The count must be strictly above the limit. A 2592 x 1944 frame (exactly 5038848 pixels)
    // keeps 0.2, while 4208 x 3120 (13128960) drops to 0.1.
    return frame.total() > kLargeFramePixels ? 0.1 : 0.2;
}

}  // namespace

std::vector<cv::RotatedRect> DetectPreviewOutlines(const cv::Mat& frame, int mode,
                                                   float threshold) {
    DetectionParameters parameters;
    parameters.workingScale = PreviewWorkingScale(frame);
    parameters.minAreaFraction = threshold;
    parameters.thresholdFactor = 8.0;
    std::vector<cv::RotatedRect> outlines;
    // Any non-zero mode lists every document found. Mode 0 yields at most one outline, and none
    // when DetectDocument reports failure.
    if (mode != 0) {
        DetectDocuments(frame, parameters, outlines);
    } else {
        cv::RotatedRect document;
        if (DetectDocument(frame, parameters, document))
            outlines.push_back(document);
    }
    return outlines;
}

std::array<cv::Point2f, 4> PreviewOutlineCorners(const cv::Mat& frame,
                                                 const cv::RotatedRect& outline, bool deformation) {
    if (deformation) {
        // Default DetectionParameters supply the apertures and threshold factor here, not the 8.0
        // set in DetectPreviewOutlines; only the working scale follows the preview's rule.
        const DetectionParameters p;
        const PerspectiveCut cut =
            BuildPerspective(frame, outline, p.gradientAperture, p.medianAperture,
                             p.thresholdFactor, 0, PreviewWorkingScale(frame));
        // An empty transform means the cut found no quadrilateral, so the plain rectangle corners
        // are used.
        if (!cut.transform.empty())
            return ClockwiseFromTopLeft(cut.corners);
    }
    return RotatedRectCornerPoints(outline);
}

void DrawOutlines(cv::Mat& frame, const std::vector<cv::RotatedRect>& outlines, bool highlight,
                  bool deformation) {
    // All corners are computed before any line is drawn, because the deformation path reads the
    // frame and would otherwise see sides drawn for earlier outlines.
    std::vector<std::array<cv::Point2f, 4>> shapes;
    for (const cv::RotatedRect& outline : outlines)
        shapes.push_back(PreviewOutlineCorners(frame, outline, deformation));
    // The scalars are in BGR order: (0, 255, 0) is green and (255, 0, 0) is blue.
    const cv::Scalar colour = highlight ? cv::Scalar(0, 255, 0) : cv::Scalar(255, 0, 0);
    for (const std::array<cv::Point2f, 4>& corners : shapes) {
        for (size_t i = 0; i < corners.size(); ++i) {
            // The modulo closes the shape: the side from index 3 goes back to index 0.
            const cv::Point2f& to = corners[(i + 1) % corners.size()];
            cv::line(frame, cv::Point(cvRound(corners[i].x), cvRound(corners[i].y)),
                     cv::Point(cvRound(to.x), cvRound(to.y)), colour, kOutlineThickness,
                     cv::LINE_8);
        }
    }
}

}  // namespace lumigrab
