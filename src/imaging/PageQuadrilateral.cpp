#include "imaging/PageQuadrilateral.h"

#include "imaging/LineQuadrilateral.h"
#include "imaging/OutlineGeometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace lumigrab {
namespace {

constexpr double kDegree = CV_PI / 180;
constexpr double kWideAngle = 35 * kDegree;  // a page seen up to about 40 degrees off vertical
constexpr double kWideReach = 0.25;          // share of the shorter side, either way of a side
constexpr int kLinesPerSide = 6;
constexpr double kPageEdgeSupport = 0.5;  // share of a side that must show the page edge
constexpr int kStepThreshold = 2;         // levels across the edge that count as a step
constexpr double kFrameSlack = 0.02;      // corners may lie this share of the frame outside it
constexpr double kRectangleTouch = 0.04;  // share of the shorter side a side's end may miss by
constexpr double kSmallestArea = 0.5;     // of the rectangle's area
constexpr double kLargestArea = 1.5;

struct SideCandidate {
    NormalLine line;
    bool frameEdge = false;
};

NormalLine LineThrough(cv::Point2d p, cv::Point2d q) {
    const double theta = std::atan2(q.x - p.x, -(q.y - p.y));
    return {theta, p.x * std::cos(theta) + p.y * std::sin(theta)};
}

// Angle between two lines' directions, in [0, pi/2].
double AngleBetween(const NormalLine& a, const NormalLine& b) {
    const double d = std::fmod(std::abs(a.theta - b.theta), CV_PI);
    return std::min(d, CV_PI - d);
}

// The frame edge a side lies on (within reach), if any.
std::optional<NormalLine> FrameEdgeNear(cv::Point2d a, cv::Point2d b, cv::Size frame,
                                        double reach) {
    const double right = frame.width - 1, bottom = frame.height - 1;
    const auto near = [&](double u, double v, double edge) {
        return std::abs(u - edge) <= reach && std::abs(v - edge) <= reach;
    };
    if (near(a.x, b.x, 0))
        return LineThrough({0, 0}, {0, bottom});
    if (near(a.x, b.x, right))
        return LineThrough({right, 0}, {right, bottom});
    if (near(a.y, b.y, 0))
        return LineThrough({0, 0}, {right, 0});
    if (near(a.y, b.y, bottom))
        return LineThrough({0, bottom}, {right, bottom});
    return std::nullopt;
}

// The strongest lines of the edge map in a wide band along the side from a to b, within
// kWideAngle of its direction, strongest first, without near-repeats.
std::vector<NormalLine> WideBandLines(const cv::Mat& edges, cv::Point2d a, cv::Point2d b,
                                      double reach) {
    const double length = cv::norm(b - a);
    if (length < 2)
        return {};
    const cv::Point2d along = (b - a) / length;
    const cv::Point2d across(-along.y, along.x);
    const cv::Point2d ends = along * reach;
    const std::vector<cv::Point> band = {a - ends - across * reach, b + ends - across * reach,
                                         b + ends + across * reach, a - ends + across * reach};
    cv::Mat mask = cv::Mat::zeros(edges.size(), CV_8U);
    cv::fillConvexPoly(mask, band, cv::Scalar(255));
    cv::Mat inBand;
    edges.copyTo(inBand, mask);

    const NormalLine side = LineThrough(a, b);
    std::vector<cv::Vec2f> found;
    cv::HoughLines(inBand, found, 1, kDegree, std::max(10, static_cast<int>(length / 4)));
    std::vector<NormalLine> lines;
    for (const cv::Vec2f& f : found) {
        const NormalLine line{f[1], f[0]};
        if (AngleBetween(line, side) > kWideAngle)
            continue;
        const bool repeat = std::any_of(lines.begin(), lines.end(), [&](const NormalLine& kept) {
            return AngleBetween(line, kept) < 2 * kDegree &&
                   std::abs(std::abs(line.rho) - std::abs(kept.rho)) < 3;
        });
        if (!repeat)
            lines.push_back(line);
        if (static_cast<int>(lines.size()) == kLinesPerSide)
            break;
    }
    return lines;
}

std::optional<std::array<cv::Point2d, 4>> Corners(const std::array<NormalLine, 4>& sides) {
    std::array<cv::Point2d, 4> corners;
    for (int k = 0; k < 4; ++k) {
        const std::optional<cv::Point2d> p = CrossingPoint(sides[(k + 3) % 4], sides[k]);
        if (!p)
            return std::nullopt;
        corners[k] = *p;  // corner k starts side k
    }
    return corners;
}

// Whether side k of the quadrilateral reaches the rectangle's side k at one of its ends, within
// touch: the rectangle encloses the page tightly, so the page meets each of its sides. A line
// further in is print on the page (a barcode's edge, a rule), not the page's side.
bool ReachesRectangleSide(const std::array<NormalLine, 4>& sides,
                          const std::array<cv::Point2f, 4>& rectangle, int k, double touch) {
    const std::optional<std::array<cv::Point2d, 4>> corners = Corners(sides);
    if (!corners)
        return false;
    const NormalLine own = LineThrough(rectangle[k], rectangle[(k + 1) % 4]);
    const auto distance = [&](const cv::Point2d& p) {
        return std::abs(p.x * std::cos(own.theta) + p.y * std::sin(own.theta) - own.rho);
    };
    return std::min(distance((*corners)[k]), distance((*corners)[(k + 1) % 4])) <= touch;
}

class SideJudge {
public:
    explicit SideJudge(const cv::Mat& reduced)
        : steps_(StepImage(reduced)), frame_(reduced.size()) {}

    // Share of side k of the quadrilateral showing a page edge; a side on the frame's edge
    // is the page running off the frame.
    double Support(const std::array<NormalLine, 4>& sides, const std::array<bool, 4>& frameEdge,
                   int k) const {
        if (frameEdge[k])
            return 1;
        const std::optional<std::array<cv::Point2d, 4>> corners = Corners(sides);
        if (!corners || !InsideFrame(*corners))
            return 0;
        const cv::Point2d centre =
            0.25 * ((*corners)[0] + (*corners)[1] + (*corners)[2] + (*corners)[3]);
        return NearbySideStep(steps_, (*corners)[k], (*corners)[(k + 1) % 4], centre, 0,
                              kStepThreshold);
    }

    bool InsideFrame(const std::array<cv::Point2d, 4>& corners) const {
        const double slackX = kFrameSlack * frame_.width, slackY = kFrameSlack * frame_.height;
        return std::all_of(corners.begin(), corners.end(), [&](const cv::Point2d& p) {
            return p.x >= -slackX && p.y >= -slackY && p.x <= frame_.width - 1 + slackX &&
                   p.y <= frame_.height - 1 + slackY;
        });
    }

private:
    cv::Mat steps_;
    cv::Size frame_;
};

bool Acceptable(const SideJudge& judge, const std::array<NormalLine, 4>& sides,
                const std::array<bool, 4>& frameEdge, double rectArea) {
    const std::optional<std::array<cv::Point2d, 4>> corners = Corners(sides);
    if (!corners || !judge.InsideFrame(*corners))
        return false;
    std::vector<cv::Point2f> polygon(corners->begin(), corners->end());
    if (!cv::isContourConvex(polygon))
        return false;
    const double area = cv::contourArea(polygon);
    if (area < kSmallestArea * rectArea || area > kLargestArea * rectArea)
        return false;
    for (int k = 0; k < 4; ++k) {
        if (judge.Support(sides, frameEdge, k) < kPageEdgeSupport)
            return false;
    }
    return true;
}

}  // namespace

std::array<bool, 4> WidenSideSearch(const cv::Mat& reduced, const cv::Mat& edges,
                                    const cv::RotatedRect& rect, std::array<NormalLine, 4>& sides,
                                    const std::array<bool, 4>& found) {
    const SideJudge judge(reduced);
    const std::array<cv::Point2f, 4> own = RotatedRectCornerPoints(rect);
    const double reach = kWideReach * std::min(rect.size.width, rect.size.height);
    const double borderReach = 0.5 * kWideReach * reach;
    const double touch = kRectangleTouch * std::min(rect.size.width, rect.size.height);

    // Gathered only for a side that needs them: a page seen from straight above has all four
    // sides found in their bands.
    std::array<std::optional<std::vector<SideCandidate>>, 4> gathered;
    const auto candidatesFor = [&](int k) -> const std::vector<SideCandidate>& {
        if (!gathered[k]) {
            std::vector<SideCandidate>& list = gathered[k].emplace();
            const cv::Point2d a = own[k], b = own[(k + 1) % 4];
            if (found[k])
                list.push_back({sides[k], false});
            if (const std::optional<NormalLine> edge =
                    FrameEdgeNear(a, b, reduced.size(), borderReach))
                list.push_back({*edge, true});
            for (const NormalLine& line : WideBandLines(edges, a, b, reach))
                list.push_back({line, false});
        }
        return *gathered[k];
    };

    std::array<NormalLine, 4> widened = sides;
    std::array<bool, 4> frameEdge = {};
    // Two rounds: a side chosen in the first may change what its neighbours' best is.
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 4; ++k) {
            double best = judge.Support(widened, frameEdge, k);
            if (found[k] && best >= kPageEdgeSupport)
                continue;
            for (const SideCandidate& candidate : candidatesFor(k)) {
                std::array<NormalLine, 4> trial = widened;
                std::array<bool, 4> trialEdge = frameEdge;
                trial[k] = candidate.line;
                trialEdge[k] = candidate.frameEdge;
                if (!ReachesRectangleSide(trial, own, k, touch))
                    continue;
                const double support = judge.Support(trial, trialEdge, k);
                if (support > best) {
                    best = support;
                    widened = trial;
                    frameEdge = trialEdge;
                }
            }
        }
    }
    if (!Acceptable(judge, widened, frameEdge, rect.size.area()))
        return {};
    sides = widened;
    return frameEdge;
}

}  // namespace lumigrab
