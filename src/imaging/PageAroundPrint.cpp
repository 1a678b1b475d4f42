#include "imaging/PageAroundPrint.h"

#include "imaging/LineQuadrilateral.h"
#include "imaging/OutlineGeometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace lumigrab {
namespace {

// Closing width as a share of the frame diagonal: wider than text lines, rules and the gaps
// between table cells on a page filling the frame.
constexpr double kPrintWidth = 0.05;
// How far a roughly fitted side may lie from the edge it follows (share of the diagonal).
constexpr double kSideReach = 0.015;
// A step in the wiped frame: paper against desk, not the slow fall of the light.
constexpr int kPaperStep = 6;
// Below this share a side shows no edge.
constexpr double kNoEdge = 0.1;
// Level change between neighbouring pixels still counted as the same paper.
constexpr double kPaperDrift = 3;
// The paper around print covers at least the print.
constexpr double kPaperOverPrint = 1;
// Paper stands this many levels above the rest of the frame.
constexpr double kPaperContrast = 15;
// Paper covering this share of the frame leaves nothing to cut away.
constexpr double kNearlyAll = 0.95;

double Diagonal(const cv::Mat& image) {
    return std::hypot(image.cols, image.rows);
}

bool TouchesBorder(const cv::Rect& box, cv::Size size) {
    return box.x <= 1 || box.y <= 1 || box.x + box.width >= size.width - 1 ||
           box.y + box.height >= size.height - 1;
}

// A side of a page running off the frame, lying on the frame's edge.
bool AlongFrameBorder(cv::Point2f a, cv::Point2f b, cv::Size size, int reach) {
    const auto near = [&](float u, float v, float edge) {
        return std::abs(u - edge) <= reach && std::abs(v - edge) <= reach;
    };
    const float right = static_cast<float>(size.width - 1);
    const float bottom = static_cast<float>(size.height - 1);
    return near(a.x, b.x, 0) || near(a.y, b.y, 0) || near(a.x, b.x, right) ||
           near(a.y, b.y, bottom);
}

cv::Mat Gray(const cv::Mat& image) {
    if (image.channels() == 1)
        return image;
    cv::Mat gray;
    cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
    return gray;
}

// Paper is lighter than the rest of the frame: a patch of desk grain or cloth grown the same
// way is not.
bool LighterThanTheRest(const cv::Mat& gray, const cv::Mat& region) {
    cv::Mat rest;
    cv::bitwise_not(region, rest);
    return cv::mean(gray, region)[0] >= cv::mean(gray, rest)[0] + kPaperContrast;
}

}  // namespace

cv::Mat WipePrint(const cv::Mat& reduced) {
    const int width = std::max(5, static_cast<int>(kPrintWidth * Diagonal(reduced))) | 1;
    cv::Mat wiped;
    cv::morphologyEx(reduced, wiped, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size(width, width)));
    return wiped;
}

bool IsPrintOnPaper(const cv::Mat& wipedSteps, const Outline& outline) {
    if (outline.empty())
        return false;
    // The rectangle the outline stands for as a candidate: a piece cut off by a frame corner
    // has only its two inner edges, and the diagonal fit of that bend would cross the paper
    // with no side on the frame border; the upright box around it has two.
    cv::Point2f fitted[4];
    RefineByBox(cv::minAreaRect(outline), cv::boundingRect(outline)).points(fitted);
    const cv::Point2d centre = 0.25 * cv::Point2d(fitted[0] + fitted[1] + fitted[2] + fitted[3]);
    const int reach = static_cast<int>(kSideReach * Diagonal(wipedSteps));
    int bare = 0;
    for (int side = 0; side < 4; ++side) {
        if (AlongFrameBorder(fitted[side], fitted[(side + 1) % 4], wipedSteps.size(), reach))
            continue;
        const double step = NearbySideStep(wipedSteps, fitted[side], fitted[(side + 1) % 4], centre,
                                           reach, kPaperStep);
        bare += step < kNoEdge;
    }
    return bare >= 2;
}

bool FindPaperAroundPrint(const cv::Mat& wiped, const std::vector<Outline>& print, Outline& page) {
    cv::Mat mask = cv::Mat::zeros(wiped.rows + 2, wiped.cols + 2, CV_8U);
    const cv::Scalar drift = cv::Scalar::all(kPaperDrift);
    const int flags = 8 | cv::FLOODFILL_MASK_ONLY | (255 << 8);
    double printArea = 0;
    for (const Outline& outline : print) {
        const cv::RotatedRect fitted = cv::minAreaRect(outline);
        Outline hull;
        cv::convexHull(outline, hull);
        printArea += cv::contourArea(hull);
        const cv::Point seed(cvRound(fitted.center.x), cvRound(fitted.center.y));
        if (cv::Rect(0, 0, wiped.cols, wiped.rows).contains(seed) &&
            !mask.at<uchar>(seed.y + 1, seed.x + 1)) {
            cv::floodFill(wiped, mask, seed, cv::Scalar(), nullptr, drift, drift, flags);
        }
    }
    const cv::Mat region = mask(cv::Rect(1, 1, wiped.cols, wiped.rows));
    std::vector<Outline> regions;
    cv::findContours(region, regions, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    const auto largest = std::max_element(
        regions.begin(), regions.end(),
        [](const Outline& a, const Outline& b) { return cv::contourArea(a) < cv::contourArea(b); });
    if (largest == regions.end())
        return false;
    // Paper over nearly all the frame is the whole frame: nothing to cut away.
    const double area = cv::contourArea(*largest);
    if (area < kPaperOverPrint * printArea || area > kNearlyAll * wiped.total() ||
        !TouchesBorder(cv::boundingRect(*largest), wiped.size()) ||
        !LighterThanTheRest(Gray(wiped), region)) {
        return false;
    }
    page = *largest;
    return true;
}

}  // namespace lumigrab
