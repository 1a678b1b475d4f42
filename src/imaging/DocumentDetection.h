// Finding documents on the base plate: candidate outlines on a reduced copy of the frame,
// combined into one document or kept apart for several documents.
//
// The method: median-filtered Sobel edge strength on the reduced frame, a mean + k * sqrt(sigma)
// threshold, a morphological close, removal of everything connected to the frame border, and
// the large, nearly rectangular outlines that remain. A page whose closed outline touches
// clutter reaching the border (a cable, desk grain) is found from the region it encloses.
// Pages cut off by the frame edges are found by a last pass on the closed map that closes
// corner pieces through the image corner. When what that pass finds does not show a page's
// brightness step along its sides (clutter around a card held in a hand), a quadrilateral of
// straight edge lines lying wholly inside the frame is taken instead (LineQuadrilateral.h).
//
// All functions are reentrant: pure computations on their arguments, callable from any thread.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace lumigrab {

// Tuning of the detection. The defaults are the document pipeline's values; DPI calibration
// and the continuous-capture test raise minAreaFraction, the preview lowers workingScale for
// large frames.
struct DetectionParameters {
    int medianAperture = 9;         // cv::medianBlur aperture on the reduced frame
    int gradientAperture = 3;       // cv::Sobel aperture; also shrinks the final outlines
    double workingScale = 0.2;      // reduction factor, raised to 0.1 when smaller; at most 1
    double minAreaFraction = 0.01;  // smallest outline, as a fraction of the reduced area
    double thresholdFactor = 8.0;   // edge threshold = mean + factor * sqrt(standard deviation)
};

// Candidate outlines as rotated rectangles in full-resolution coordinates (angle in [-90, 0),
// or 0 for an outline replaced by its upright bounding box). False when the image is empty
// or no outline survives; the list is cleared first.
bool FindOutlineCandidates(const cv::Mat& image, const DetectionParameters& parameters,
                           std::vector<cv::RotatedRect>& candidates);

// One rectangle enclosing every candidate outline.
bool DetectDocument(const cv::Mat& image, const DetectionParameters& parameters,
                    cv::RotatedRect& document);

// Every candidate outline on its own, in detection order (several documents on one plate).
// Unlike the search for one page, pieces apart at the frame edge stay documents of their own,
// and a card lying in clutter that reaches the frame border is found beside cards lying free.
bool DetectDocuments(const cv::Mat& image, const DetectionParameters& parameters,
                     std::vector<cv::RotatedRect>& documents);

// DetectDocument, then the upright cut of the document. margin >= 0 trims that many pixels
// from every side of the cut (nothing when 2 * margin is not smaller than both sides); a
// negative margin enlarges the rectangle by -2 * margin before the cut. Empty when nothing
// is found.
cv::Mat DetectAndCut(const cv::Mat& image, int margin, const DetectionParameters& parameters);

}  // namespace lumigrab
