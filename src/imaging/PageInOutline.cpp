#include "imaging/PageInOutline.h"

#include "imaging/LineQuadrilateral.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace lumigrab {
namespace {

constexpr double kShapeTolerance = 0.02;  // of the hull's perimeter, when simplifying it
constexpr double kBoxMargin = 0.05;       // of the box's size, lines may lie outside it
constexpr int kOutlineReach = 3;          // pixels either side of the outline its edges lie
constexpr double kSmallestShare = 0.3;    // of the outline's hull, a page inside it covers

std::vector<cv::Point> Hull(const std::vector<Outline>& outlines) {
    std::vector<cv::Point> points, hull;
    for (const Outline& outline : outlines)
        points.insert(points.end(), outline.begin(), outline.end());
    if (!points.empty())
        cv::convexHull(points, hull);
    return hull;
}

// The hull of the outlines simplified to its main corners.
std::vector<cv::Point> Shape(const std::vector<Outline>& outlines) {
    const std::vector<cv::Point> hull = Hull(outlines);
    std::vector<cv::Point> shape;
    if (hull.size() >= 3)
        cv::approxPolyDP(hull, shape, kShapeTolerance * cv::arcLength(hull, true), true);
    return shape;
}

cv::Mat EdgesInBox(const cv::Mat& edges, const std::vector<cv::Point>& hull) {
    cv::Rect box = cv::boundingRect(hull);
    const int dx = cvRound(kBoxMargin * box.width), dy = cvRound(kBoxMargin * box.height);
    box = cv::Rect(box.x - dx, box.y - dy, box.width + 2 * dx, box.height + 2 * dy) &
          cv::Rect(0, 0, edges.cols, edges.rows);
    cv::Mat inside = cv::Mat::zeros(edges.size(), CV_8U);
    edges(box).copyTo(inside(box));
    return inside;
}

cv::Mat EdgesAlong(const cv::Mat& edges, const std::vector<Outline>& outlines) {
    cv::Mat near = cv::Mat::zeros(edges.size(), CV_8U);
    cv::polylines(near, outlines, true, cv::Scalar(255), 2 * kOutlineReach + 1);
    cv::Mat along;
    cv::bitwise_and(edges, near, along);
    return along;
}

}  // namespace

void NarrowToPage(const cv::Mat& wipedSteps, const cv::Mat& edges, double minimumArea,
                  std::vector<Outline>& outlines, bool& enclosed) {
    // Four corners are a page's shape, seen from above or at an angle; more are something
    // sticking out of it. Outlines apart from each other are pieces of one page, or
    // documents lying side by side, which the rectangle around them all takes in.
    if (outlines.size() != 1 || Shape(outlines).size() <= 4)
        return;
    const std::vector<cv::Point> hull = Hull(outlines);
    QuadrilateralSearch search;
    search.minimumArea = std::max(minimumArea, kSmallestShare * cv::contourArea(hull));
    Outline corners;
    // The edges inside the outline's box first; then, when print inside the page crowds out a
    // side the hand or clutter breaks, only the edges along the outline.
    if (FindLineQuadrilateral(wipedSteps, EdgesInBox(edges, hull), search, corners) ||
        FindLineQuadrilateral(wipedSteps, EdgesAlong(edges, outlines), search, corners)) {
        outlines = {corners};
        enclosed = true;
    }
}

}  // namespace lumigrab
