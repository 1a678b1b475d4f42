#include "imaging/OutlineGeometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumigrab {
namespace {

constexpr double kPi = 3.141592653589793;

// Whether an outline point lies on the given border; the borders count their first two
// pixel lines, as the corner-piece test does.
bool OnBorder(const cv::Point& p, int border, int cols, int rows) {
    switch (border) {
        case 0:
            return p.y <= 1;  // top
        case 1:
            return p.x >= cols - 2;  // right
        case 2:
            return p.y >= rows - 2;  // bottom
        default:
            return p.x <= 1;  // left
    }
}

// The outline's end on a border: of its points on that border, the one farthest from the
// image corner. -1 when no point lies on the border.
int EndOnBorder(const std::vector<cv::Point>& outline, int border, const cv::Point& corner,
                int cols, int rows) {
    int best = -1;
    double farthest = -1;
    for (size_t i = 0; i < outline.size(); ++i) {
        if (!OnBorder(outline[i], border, cols, rows))
            continue;
        const cv::Point d = outline[i] - corner;
        const double distance = static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y;
        if (distance > farthest) {
            farthest = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// The points from index `from` forward (cyclically) to index `to`, then the corner.
std::vector<cv::Point> ArcThroughCorner(const std::vector<cv::Point>& outline, int from, int to,
                                        const cv::Point& corner) {
    std::vector<cv::Point> polygon;
    const int n = static_cast<int>(outline.size());
    for (int i = from;; i = (i + 1) % n) {
        polygon.push_back(outline[i]);
        if (i == to)
            break;
    }
    polygon.push_back(corner);
    return polygon;
}

}  // namespace

std::array<cv::Point2f, 4> RotatedRectCornerPoints(const cv::RotatedRect& rect) {
    const double a = rect.angle * kPi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double x = rect.center.x;
    const double y = rect.center.y;
    const double hw = rect.size.width / 2.0;
    const double hh = rect.size.height / 2.0;
    const std::array<std::pair<double, double>, 4> offsets = {
        {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}}};
    std::array<cv::Point2f, 4> corners;
    for (size_t i = 0; i < 4; ++i) {
        const auto [dx, dy] = offsets[i];
        corners[i] = cv::Point2f(static_cast<float>(x + dx * c - dy * s),
                                 static_cast<float>(y + dx * s + dy * c));
    }
    return corners;
}

std::vector<cv::Point> ClosedCornerList(const cv::RotatedRect& rect) {
    std::vector<cv::Point> closed;
    for (const cv::Point2f& p : RotatedRectCornerPoints(rect)) {
        closed.emplace_back(cvRound(p.x), cvRound(p.y));
    }
    closed.push_back(closed.front());
    return closed;
}

cv::RotatedRect NormalizeAngle(const cv::RotatedRect& rect) {
    cv::RotatedRect r = rect;
    if (!std::isfinite(r.angle))
        return r;
    while (r.angle >= 0) {
        r.angle -= 90;
        std::swap(r.size.width, r.size.height);
    }
    while (r.angle < -90) {
        r.angle += 90;
        std::swap(r.size.width, r.size.height);
    }
    return r;
}

cv::RotatedRect RefineByBox(const cv::RotatedRect& rect, const cv::Rect& box) {
    const std::vector<cv::Point> corners = ClosedCornerList(rect);
    const std::vector<cv::Point> boxPolygon = {{box.x, box.y},
                                               {box.x + box.width, box.y},
                                               {box.x + box.width, box.y + box.height},
                                               {box.x, box.y + box.height},
                                               {box.x, box.y}};
    const double tolerance = std::min(rect.size.width, rect.size.height) / 2.0;
    for (const cv::Point& corner : corners) {
        if (cv::pointPolygonTest(boxPolygon, cv::Point2f(corner), true) < -tolerance) {
            return cv::RotatedRect(
                cv::Point2f(box.x + box.width / 2.0f, box.y + box.height / 2.0f),
                cv::Size2f(static_cast<float>(box.width), static_cast<float>(box.height)), 0.0f);
        }
    }
    return rect;
}

std::vector<cv::Point> CloseCornerPiece(const std::vector<cv::Point>& outline, int corner, int cols,
                                        int rows) {
    if (outline.empty() || corner < 0 || corner > 3)
        return outline;
    const std::array<cv::Point, 4> imageCorners = {
        {{0, 0}, {cols - 1, 0}, {cols - 1, rows - 1}, {0, rows - 1}}};
    const cv::Point cornerPoint = imageCorners[corner];
    // Corner k lies where border k - 1 (cyclically: left, top, right, bottom) meets border k.
    const int first = (corner + 3) % 4;
    const int second = corner;
    const int a = EndOnBorder(outline, first, cornerPoint, cols, rows);
    const int b = EndOnBorder(outline, second, cornerPoint, cols, rows);
    if (a < 0 || b < 0) {
        std::vector<cv::Point> polygon = outline;
        polygon.push_back(cornerPoint);
        return polygon;
    }
    // Of the two ways round the outline between its ends, the one away from the corner
    // encloses the larger polygon when closed through the corner.
    std::vector<cv::Point> forward = ArcThroughCorner(outline, a, b, cornerPoint);
    std::vector<cv::Point> backward = ArcThroughCorner(outline, b, a, cornerPoint);
    return cv::contourArea(forward) >= cv::contourArea(backward) ? forward : backward;
}

std::array<cv::Point2f, 4> ClockwiseFromTopLeft(const std::array<cv::Point2f, 4>& points) {
    cv::Point2f centre(0, 0);
    for (const cv::Point2f& p : points)
        centre += p * 0.25f;
    std::array<cv::Point2f, 4> sorted = points;
    // With rows growing downwards, increasing atan2 runs clockwise on screen.
    std::sort(sorted.begin(), sorted.end(), [&](const cv::Point2f& l, const cv::Point2f& r) {
        return std::atan2(l.y - centre.y, l.x - centre.x) <
               std::atan2(r.y - centre.y, r.x - centre.x);
    });
    const auto topLeft = std::min_element(
        sorted.begin(), sorted.end(),
        [](const cv::Point2f& l, const cv::Point2f& r) { return l.x + l.y < r.x + r.y; });
    std::rotate(sorted.begin(), topLeft, sorted.end());
    return sorted;
}

}  // namespace lumigrab
