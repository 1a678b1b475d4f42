#include "imaging/LineQuadrilateral.h"

#include "imaging/Median.h"
#include "imaging/OutlinePasses.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace lumigrab {
namespace {

constexpr double kDegree = CV_PI / 180;
constexpr int kMaximumLines = 30;
constexpr double kSameLineAngle = 6 * kDegree;
constexpr double kOppositeSideAngle = 20 * kDegree;  // perspective tilts opposite sides
constexpr double kMinimumCornerAngle = 60 * kDegree;
constexpr int kStepOffset = 3;     // pixels either side of the edge compared
constexpr int kStepThreshold = 2;  // levels (after the median) that count as a step
constexpr int kStepChannels = 2;   // brightness, blue against red
constexpr double kSideEnds = 0.1;  // ends of a side left out: corners may be rounded or torn
constexpr double kAreaMargin = 0.02;

struct Line {
    double rho;
    double theta;  // [0, pi)
};

double AngleBetween(const Line& a, const Line& b) {
    const double d = std::abs(a.theta - b.theta);
    return std::min(d, CV_PI - d);
}

// Distance of the two lines' normal offsets, taking (rho, theta) and (-rho, theta - pi) as
// the same line.
double OffsetBetween(const Line& a, const Line& b) {
    return std::abs(a.theta - b.theta) > CV_PI / 2 ? std::abs(a.rho + b.rho)
                                                   : std::abs(a.rho - b.rho);
}

bool Intersect(const Line& a, const Line& b, cv::Point2d& point) {
    const double ca = std::cos(a.theta), sa = std::sin(a.theta);
    const double cb = std::cos(b.theta), sb = std::sin(b.theta);
    const double det = ca * sb - sa * cb;
    if (std::abs(det) < 1e-9)
        return false;
    point = {(a.rho * sb - b.rho * sa) / det, (ca * b.rho - cb * a.rho) / det};
    return true;
}

// The strongest lines, strongest first, leaving out near-repeats of a stronger one: a wide
// edge band votes for a bundle of neighbouring lines.
std::vector<Line> StrongestLines(const cv::Mat& edges) {
    const int votes = std::max(20, std::min(edges.rows, edges.cols) / 8);
    const double sameOffset = 0.025 * std::max(edges.rows, edges.cols);
    std::vector<cv::Vec2f> found;
    cv::HoughLines(edges, found, 1, kDegree, votes);
    std::vector<Line> lines;
    for (const cv::Vec2f& f : found) {
        const Line line{f[0], f[1]};
        const bool repeat = std::any_of(lines.begin(), lines.end(), [&](const Line& kept) {
            return AngleBetween(line, kept) < kSameLineAngle &&
                   OffsetBetween(line, kept) < sameOffset;
        });
        if (!repeat)
            lines.push_back(line);
        if (static_cast<int>(lines.size()) == kMaximumLines)
            break;
    }
    return lines;
}

// Share of the side from a to b (middle part), moved outward by shift pixels, where the level
// just inside differs from the level just outside by at least threshold levels of the side's
// prevailing sign, in the channel of the step image that shows it best.
double StepSupport(const cv::Mat& steps, cv::Point2d a, cv::Point2d b, cv::Point2d centre,
                   int shift = 0, int threshold = kStepThreshold) {
    const double length = cv::norm(b - a);
    if (length < 1)
        return 0;
    const cv::Point2d along = (b - a) / length;
    cv::Point2d outward(-along.y, along.x);
    if ((0.5 * (a + b) - centre).dot(outward) < 0)
        outward = -outward;
    const cv::Rect frame(0, 0, steps.cols, steps.rows);
    const int channels = steps.channels();
    int lighter[kStepChannels] = {}, darker[kStepChannels] = {}, samples = 0;
    for (double t = length * kSideEnds; t <= length * (1 - kSideEnds); t += 1) {
        const cv::Point2d p = a + along * t + outward * static_cast<double>(shift);
        const cv::Point inside(cvRound(p.x - outward.x * kStepOffset),
                               cvRound(p.y - outward.y * kStepOffset));
        const cv::Point outside(cvRound(p.x + outward.x * kStepOffset),
                                cvRound(p.y + outward.y * kStepOffset));
        ++samples;
        if (!frame.contains(inside) || !frame.contains(outside))
            continue;
        const uchar* in = steps.ptr<uchar>(inside.y) + inside.x * channels;
        const uchar* out = steps.ptr<uchar>(outside.y) + outside.x * channels;
        for (int c = 0; c < channels; ++c) {
            const int step = in[c] - out[c];
            lighter[c] += step >= threshold;
            darker[c] += step <= -threshold;
        }
    }
    int best = 0;
    for (int c = 0; c < channels; ++c)
        best = std::max({best, lighter[c], darker[c]});
    return samples ? static_cast<double>(best) / samples : 0;
}

Outline Rounded(const std::vector<cv::Point2d>& corners) {
    Outline rounded;
    for (const cv::Point2d& p : corners)
        rounded.emplace_back(cvRound(p.x), cvRound(p.y));
    return rounded;
}

// The corners of the quadrilateral bounded by the sides a, c (opposite) and b, d (opposite),
// when they lie inside the frame and form a convex shape of at least minimumArea.
bool QuadrilateralCorners(const Line& a, const Line& b, const Line& c, const Line& d,
                          cv::Size frame, double minimumArea, std::vector<cv::Point2d>& corners) {
    corners.resize(4);
    if (!Intersect(a, b, corners[0]) || !Intersect(b, c, corners[1]) ||
        !Intersect(c, d, corners[2]) || !Intersect(d, a, corners[3]))
        return false;
    const double slack = 2;
    for (const cv::Point2d& p : corners) {
        if (p.x < -slack || p.y < -slack || p.x > frame.width - 1 + slack ||
            p.y > frame.height - 1 + slack)
            return false;
    }
    const Outline rounded = Rounded(corners);
    return cv::isContourConvex(rounded) && cv::contourArea(rounded) >= minimumArea;
}

}  // namespace

cv::Mat StepImage(const cv::Mat& reduced) {
    constexpr int kMedianAperture = 5;
    cv::Mat smooth;
    if (reduced.channels() == 1) {
        MedianBlur(reduced, smooth, kMedianAperture);
        return smooth;
    }
    // Brightness, and blue against red: white paper on a white desk often differs only in
    // tint (bluish paper, warm desk).
    cv::Mat bgr[3];
    cv::split(reduced, bgr);
    cv::Mat channels[kStepChannels];
    cv::cvtColor(reduced, channels[0], cv::COLOR_BGR2GRAY);
    cv::addWeighted(bgr[0], 0.5, bgr[2], -0.5, 128, channels[1]);
    for (cv::Mat& channel : channels) {
        cv::Mat median;
        MedianBlur(channel, median, kMedianAperture);
        channel = median;
    }
    cv::merge(channels, kStepChannels, smooth);
    return smooth;
}

double NearbySideStep(const cv::Mat& stepImage, cv::Point2d a, cv::Point2d b, cv::Point2d centre,
                      int reach, int threshold) {
    double best = 0;
    for (int shift = -reach; shift <= reach && best < 1; ++shift)
        best = std::max(best, StepSupport(stepImage, a, b, centre, shift, threshold));
    return best;
}

double WeakestSideStep(const cv::Mat& stepImage, const std::vector<cv::Point2d>& corners,
                       double enough) {
    if (corners.size() < 3)
        return 0;
    cv::Point2d centre(0, 0);
    for (const cv::Point2d& p : corners)
        centre += p / static_cast<double>(corners.size());
    double weakest = 1;
    for (size_t side = 0; side < corners.size() && weakest >= enough; ++side) {
        weakest = std::min(weakest, StepSupport(stepImage, corners[side],
                                                corners[(side + 1) % corners.size()], centre));
    }
    return weakest;
}

bool FindLineQuadrilateral(const cv::Mat& stepImage, const cv::Mat& edges,
                           const QuadrilateralSearch& search, std::vector<cv::Point>& corners) {
    const std::vector<Line> lines = StrongestLines(edges);
    std::vector<std::pair<int, int>> opposite;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        for (int j = i + 1; j < static_cast<int>(lines.size()); ++j) {
            if (AngleBetween(lines[i], lines[j]) < kOppositeSideAngle)
                opposite.emplace_back(i, j);
        }
    }
    double bestSupport = 0;
    std::vector<std::pair<double, Outline>> accepted;  // weakest side, corners
    std::vector<cv::Point2d> quad;
    for (size_t p = 0; p < opposite.size(); ++p) {
        const auto [i, j] = opposite[p];
        for (size_t q = p + 1; q < opposite.size(); ++q) {
            const auto [k, l] = opposite[q];
            if (k == i || k == j || l == i || l == j ||
                AngleBetween(lines[i], lines[k]) < kMinimumCornerAngle)
                continue;
            if (!QuadrilateralCorners(lines[i], lines[k], lines[j], lines[l], stepImage.size(),
                                      search.minimumArea, quad))
                continue;
            // Sides are judged one by one until one falls short of what could still win.
            const double needed = std::max(search.minimumSupport, bestSupport - kAreaMargin);
            const double weakest = WeakestSideStep(stepImage, quad, needed);
            if (weakest < needed)
                continue;
            // The fitted-rectangle checks cost more than most sides do.
            Outline rounded = Rounded(quad);
            if (!IsPageShaped(rounded, search.minimumArea))
                continue;
            bestSupport = std::max(bestSupport, weakest);
            accepted.emplace_back(weakest, std::move(rounded));
        }
    }

    const Outline* chosen = nullptr;
    double chosenArea = 0;
    for (const auto& [support, candidate] : accepted) {
        const double area = cv::contourArea(candidate);
        if (support >= bestSupport - kAreaMargin && area > chosenArea) {
            chosenArea = area;
            chosen = &candidate;
        }
    }
    corners = chosen ? *chosen : Outline();
    return chosen != nullptr;
}

}  // namespace lumigrab
