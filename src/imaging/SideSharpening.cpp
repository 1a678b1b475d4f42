#include "imaging/SideSharpening.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumigrab {
namespace {

constexpr int kSamples = 48;       // places along the side where the step is looked for
constexpr double kSideEnds = 0.1;  // ends of the side left out: corners may be rounded or torn
constexpr int kBaseline = 2;       // a step is the change over 2 * kBaseline pixels
constexpr int kMinimumStep = 24;   // summed over the channels
constexpr double kMinimumShare = 0.5;

// Per channel, the change between the pixels either side of the profile position.
int ColourStep(const cv::Mat& image, cv::Point2d before, cv::Point2d after) {
    const int xb = cvRound(before.x), yb = cvRound(before.y);
    const int xa = cvRound(after.x), ya = cvRound(after.y);
    if (std::min({xb, yb, xa, ya}) < 0 || std::max(xb, xa) >= image.cols ||
        std::max(yb, ya) >= image.rows)
        return -1;
    const uchar* b = image.ptr<uchar>(yb) + xb * image.channels();
    const uchar* a = image.ptr<uchar>(ya) + xa * image.channels();
    int sum = 0;
    for (int c = 0; c < image.channels(); ++c)
        sum += std::abs(a[c] - b[c]);
    return sum;
}

}  // namespace

NormalLine SharpenSide(const cv::Mat& image, const NormalLine& side, cv::Point2d from,
                       cv::Point2d to, cv::Point2d inside, double reach, double inset) {
    const double length = cv::norm(to - from);
    const int steps = static_cast<int>(reach);
    if (length < 1 || steps < 1 || image.empty())
        return side;
    const cv::Point2d along = (to - from) / length;
    cv::Point2d outward(-along.y, along.x);
    if ((inside - from).dot(outward) > 0)
        outward = -outward;

    std::vector<cv::Point2f> edge;
    std::vector<int> profile(2 * steps + 1);
    for (int i = 0; i < kSamples; ++i) {
        const double t = kSideEnds + (1 - 2 * kSideEnds) * i / (kSamples - 1);
        const cv::Point2d p = from + along * (t * length);
        int best = -1, at = 0;
        for (int u = -steps; u <= steps; ++u) {
            profile[u + steps] = ColourStep(image, p + outward * static_cast<double>(u - kBaseline),
                                            p + outward * static_cast<double>(u + kBaseline));
            if (profile[u + steps] > best) {
                best = profile[u + steps];
                at = u;
            }
        }
        if (best < kMinimumStep)
            continue;
        // The peak between pixels, from the parabola through it and its neighbours.
        double offset = at;
        if (at > -steps && at < steps) {
            const double l = profile[at + steps - 1], c = best, r = profile[at + steps + 1];
            const double curve = l - 2 * c + r;
            if (curve < 0)
                offset += 0.5 * (l - r) / curve;
        }
        edge.emplace_back(p + outward * offset);
    }
    if (edge.size() < kMinimumShare * kSamples)
        return side;

    cv::Vec4f fitted;
    cv::fitLine(edge, fitted, cv::DIST_HUBER, 0, 0.01, 0.01);
    const cv::Point2d direction(fitted[0], fitted[1]);
    const cv::Point2d origin = cv::Point2d(fitted[2], fitted[3]) - outward * inset;
    const double theta = std::atan2(direction.x, -direction.y);
    const NormalLine sharpened{theta, origin.x * std::cos(theta) + origin.y * std::sin(theta)};
    // The fit must stay near the side at both ends; otherwise it followed something else.
    const auto distance = [&](cv::Point2d p) {
        return std::abs(p.x * std::cos(theta) + p.y * std::sin(theta) - sharpened.rho);
    };
    if (distance(from) > reach + inset || distance(to) > reach + inset)
        return side;
    return sharpened;
}

}  // namespace lumigrab
