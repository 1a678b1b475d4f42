#include "imaging/Perspective.h"

#include "imaging/EdgeStrength.h"
#include "imaging/ExchangeImage.h"
#include "imaging/OutlineGeometry.h"
#include "imaging/PageQuadrilateral.h"
#include "imaging/SideSharpening.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

namespace lumigrab {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegrees = kPi / 180.0;
// Edge directions within this many degrees of the expected side direction count.
constexpr double kDirectionTolerance = 20.0;
constexpr double kHoughThetaStep = 0.003490658503988659;  // 0.2 degrees
constexpr double kHoughThetaRange = 10.0;                 // degrees either side
// Full-resolution fitting of each side: searched within this many reduced pixels of where it
// was found, and moved this many reduced pixels inward (the blur of the page edge).
constexpr double kSharpeningReach = 3.0;
constexpr double kSharpeningInset = 0.6;

// A refined page keeps at least this share of the rectangle's shorter side on every side,
// and between these shares of its area: a page seen at 40 degrees from vertical does.
constexpr double kShortestSide = 0.25;
constexpr double kSmallestArea = 0.5;
constexpr double kLargestArea = 1.5;

enum Side { kTop, kRight, kBottom, kLeft };

double FoldDirection(double degrees) {
    if (degrees > 90)
        return degrees - 180;
    if (degrees < -90)
        return degrees + 180;
    return degrees;
}

// The band along one side, reaching a quarter of its depth outside the rectangle.
cv::RotatedRect SearchBand(const cv::RotatedRect& r, Side side, int depth) {
    const float w = r.size.width;
    const float h = r.size.height;
    const float inward = static_cast<float>(depth / 4);
    cv::Point2f offset;
    cv::Size2f size;
    switch (side) {
        case kTop:
            offset = {0, -h / 2 + inward};
            size = {w, static_cast<float>(depth)};
            break;
        case kRight:
            offset = {w / 2 - inward, 0};
            size = {static_cast<float>(depth), h};
            break;
        case kBottom:
            offset = {0, h / 2 - inward};
            size = {w, static_cast<float>(depth)};
            break;
        case kLeft:
            offset = {-w / 2 + inward, 0};
            size = {static_cast<float>(depth), h};
            break;
    }
    const double a = r.angle * kDegrees;
    const cv::Point2f centre(
        static_cast<float>(r.center.x + offset.x * std::cos(a) - offset.y * std::sin(a)),
        static_cast<float>(r.center.y + offset.x * std::sin(a) + offset.y * std::cos(a)));
    return cv::RotatedRect(centre, size, r.angle);
}

// Keeps edge pixels of the band whose edge direction lies near the side direction.
cv::Mat AlignedEdges(const cv::Mat& edges, const cv::Mat& direction, const cv::Mat& band,
                     double side) {
    cv::Mat kept = cv::Mat::zeros(edges.size(), CV_8U);
    for (int y = 0; y < edges.rows; ++y) {
        const uchar* e = edges.ptr<uchar>(y);
        const uchar* b = band.ptr<uchar>(y);
        const float* d = direction.ptr<float>(y);
        uchar* k = kept.ptr<uchar>(y);
        for (int x = 0; x < edges.cols; ++x) {
            if (!e[x] || !b[x])
                continue;
            const double g = FoldDirection(d[x] + 90.0);
            if (std::abs(g - side) < kDirectionTolerance ||
                (g > 70 && std::abs(g - 180 - side) < kDirectionTolerance) ||
                (g < -70 && std::abs(g + 180 - side) < kDirectionTolerance)) {
                k[x] = 255;
            }
        }
    }
    return kept;
}

NormalLine LineThrough(const cv::Point2f& p, const cv::Point2f& q) {
    const double theta = std::atan2(q.x - p.x, -(q.y - p.y));
    return {theta, p.x * std::cos(theta) + p.y * std::sin(theta)};
}

// The side's real edge (found), or the rectangle's own side when the band holds no clear line.
NormalLine FindSide(const cv::Mat& edges, const cv::Mat& direction, const cv::RotatedRect& r,
                    Side side, int depth, bool& found) {
    const cv::RotatedRect band = SearchBand(r, side, depth);
    cv::Mat mask = cv::Mat::zeros(edges.size(), CV_8U);
    std::vector<cv::Point> polygon = ClosedCornerList(band);
    polygon.pop_back();
    cv::fillConvexPoly(mask, polygon, cv::Scalar(255));

    const double f = FoldDirection(side == kTop || side == kBottom ? r.angle : r.angle + 90.0);
    const cv::Mat candidates = AlignedEdges(edges, direction, mask, f);
    const int votes = static_cast<int>(std::max(band.size.width, band.size.height) / 3);
    NormalLine line;
    if (HoughStrongestLine(candidates, votes, 1.0, kHoughThetaStep,
                           (f + 90 - kHoughThetaRange) * kDegrees,
                           (f + 90 + kHoughThetaRange) * kDegrees, line)) {
        found = true;
        return line;
    }
    found = false;
    const std::array<cv::Point2f, 4> c = RotatedRectCornerPoints(r);
    return LineThrough(c[side], c[(side + 1) % 4]);
}

// Whether the refined corners can be the page the rectangle encloses: a convex
// quadrilateral without a vanishing side, near the rectangle, of about its area. Sides found
// on noise around a tiny or thin rectangle, or lines crossing outside it, give shapes that
// fold over themselves, lose a side or stray far off; the rectangle is the better cut then.
bool PageLike(const std::array<cv::Point2f, 4>& corners, const cv::RotatedRect& rect) {
    const double shorter = std::min(rect.size.width, rect.size.height);
    cv::Rect2d near = rect.boundingRect2f();
    near.x -= shorter / 2;
    near.y -= shorter / 2;
    near.width += shorter;
    near.height += shorter;
    for (int k = 0; k < 4; ++k) {
        const cv::Point2d p = corners[k];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !near.contains(p))
            return false;
        if (cv::norm(corners[(k + 1) % 4] - corners[k]) < std::max(1.0, kShortestSide * shorter))
            return false;
    }
    const std::vector<cv::Point2f> polygon(corners.begin(), corners.end());
    const double area = cv::contourArea(polygon);
    const double own = static_cast<double>(rect.size.width) * rect.size.height;
    return cv::isContourConvex(polygon) && area >= kSmallestArea * own &&
           area <= kLargestArea * own;
}

}  // namespace

// Corner k joins side k and the next one; parallel sides (only from a degenerate band) keep
// the rectangle's own corner.
static std::array<cv::Point2f, 4> Corners(const std::array<NormalLine, 4>& sides,
                                          const std::array<cv::Point2f, 4>& own) {
    std::array<cv::Point2f, 4> corners;
    for (int k = 0; k < 4; ++k) {
        const std::optional<cv::Point2d> p = CrossingPoint(sides[k], sides[(k + 1) % 4]);
        corners[k] = p ? cv::Point2f(*p) : own[(k + 1) % 4];
    }
    return corners;
}

std::optional<cv::Point2d> CrossingPoint(const NormalLine& a, const NormalLine& b) {
    const double c1 = std::cos(a.theta), s1 = std::sin(a.theta);
    const double c2 = std::cos(b.theta), s2 = std::sin(b.theta);
    const double det = c1 * s2 - s1 * c2;
    if (std::abs(det) < 1e-9)
        return std::nullopt;
    return cv::Point2d((a.rho * s2 - b.rho * s1) / det, (c1 * b.rho - c2 * a.rho) / det);
}

static PerspectiveCut RefineSides(const cv::Mat& image, const cv::RotatedRect& rect,
                                  int gradientAperture, int medianAperture, double thresholdFactor,
                                  int trim, double workingScale) {
    PerspectiveCut cut;
    const bool finite = std::isfinite(rect.center.x) && std::isfinite(rect.center.y) &&
                        std::isfinite(rect.size.width) && std::isfinite(rect.size.height) &&
                        std::isfinite(rect.angle) && std::isfinite(workingScale) &&
                        std::isfinite(thresholdFactor);
    if (!IsExchangeImage(image) || !finite || workingScale > 1 || !(rect.size.width > 0) ||
        !(rect.size.height > 0) || !ValidApertures(medianAperture, gradientAperture)) {
        return cut;
    }
    const double s = std::max(workingScale, 0.1);
    const int depth =
        static_cast<int>(static_cast<int>(std::max(rect.size.width, rect.size.height) * 0.05) * s);

    // Reduced first, then gray: the same picture as the other order, at a fraction of the
    // work; the colours stay for judging the page edges.
    const cv::Mat reducedImage = ReduceForDetection(image, s);
    if (reducedImage.empty())
        return cut;
    cv::Mat reduced;
    if (reducedImage.channels() > 1) {
        cv::cvtColor(reducedImage, reduced, cv::COLOR_BGR2GRAY);
    } else {
        reduced = reducedImage;
    }
    cv::Mat magnitude, direction;
    MedianGradientField(reduced, medianAperture, gradientAperture, magnitude, direction);
    const cv::Mat edges = ThresholdEdges(magnitude, thresholdFactor);
    const cv::RotatedRect r(rect.center * static_cast<float>(s),
                            cv::Size2f(static_cast<float>(rect.size.width * s),
                                       static_cast<float>(rect.size.height * s)),
                            rect.angle);

    // The four searches are independent: one per core.
    std::array<NormalLine, 4> sides;
    std::array<bool, 4> found;
    cv::parallel_for_(cv::Range(kTop, kLeft + 1), [&](const cv::Range& range) {
        for (int k = range.start; k < range.end; ++k) {
            bool sideFound = false;
            sides[k] = FindSide(edges, direction, r, static_cast<Side>(k), depth, sideFound);
            found[k] = sideFound;
        }
    });
    const std::array<bool, 4> onFrameEdge = WidenSideSearch(reducedImage, edges, r, sides, found);
    for (NormalLine& side : sides)
        side.rho /= s;
    std::array<cv::Point2f, 4> corners = Corners(sides, RotatedRectCornerPoints(rect));
    // On the frame itself, within a few reduced pixels of where each side was found.
    const cv::Point2f centre = 0.25f * (corners[0] + corners[1] + corners[2] + corners[3]);
    for (int k = 0; k < 4; ++k) {
        if (!onFrameEdge[k]) {
            sides[k] = SharpenSide(image, sides[k], corners[(k + 3) % 4], corners[k], centre,
                                   kSharpeningReach / s, kSharpeningInset / s);
        }
    }
    const std::array<cv::Point2f, 4> own = RotatedRectCornerPoints(rect);
    corners = Corners(sides, own);
    cv::Point2f middle = centre;
    if (!PageLike(corners, rect)) {
        for (int k = 0; k < 4; ++k)
            corners[k] = own[(k + 1) % 4];
        middle = rect.center;
    }

    const auto angleAbout = [&](const cv::Point2f& p) {
        const double a = std::atan2(p.y - middle.y, p.x - middle.x);
        return a < 0 ? a + 2 * kPi : a;
    };
    std::stable_sort(
        corners.begin(), corners.end(),
        [&](const cv::Point2f& a, const cv::Point2f& b) { return angleAbout(a) < angleAbout(b); });

    const int width = static_cast<int>(cv::norm(corners[0] - corners[1])) - 2 * trim;
    const int height = static_cast<int>(cv::norm(corners[1] - corners[2])) - 2 * trim;
    const float right = static_cast<float>(width + trim - 1);
    const float bottom = static_cast<float>(height + trim - 1);
    const float origin = static_cast<float>(-trim);
    const cv::Point2f targets[4] = {
        {right, bottom}, {origin, bottom}, {origin, origin}, {right, origin}};
    cut.transform = cv::getPerspectiveTransform(corners.data(), targets);
    cut.size = cv::Size(width, height);
    cut.corners = corners;
    return cut;
}

PerspectiveCut BuildPerspective(const cv::Mat& image, const cv::RotatedRect& rect,
                                int gradientAperture, int medianAperture, double thresholdFactor,
                                int trim, double workingScale) {
    try {
        return RefineSides(image, rect, gradientAperture, medianAperture, thresholdFactor, trim,
                           workingScale);
    } catch (const std::exception&) {  // out of memory
        return {};
    }
}

}  // namespace lumigrab
