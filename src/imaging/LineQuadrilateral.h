// A page outline built from straight edge lines, for pages whose closed outline is broken or
// runs into clutter: a card held in a hand over a keyboard, a page whose edge fades against
// the desk in one place. Reentrant.
//
// The strongest lines of the edge map are paired into nearly parallel opposite sides, two
// such pairs crossing at a clear angle form a quadrilateral, and each quadrilateral is judged
// by the step across its sides: along a page edge the page stays lighter (or darker, or
// bluer, or warmer) than what lies just outside, all the way along. Text rules, table lines
// and cables are thin lines with the same paper or desk on both sides and give no step.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace lumigrab {

struct QuadrilateralSearch {
    double minimumArea = 0;       // smallest accepted area, in pixels of the reduced frame
    double minimumSupport = 0.5;  // share of every side that must show the step
};

// The reduced frame (8-bit BGR or gray) as the smoothed image the steps are read from: its
// brightness, and for colour frames its blue-against-red tint as a second channel.
cv::Mat StepImage(const cv::Mat& reduced);

// The share of the weakest side of the convex polygon (corners in order) that shows a step
// of one sign in one channel. Parts of a side at or beyond the frame border show none, and
// fewer than three corners have no sides to show one.
// Judging stops at the first side below enough (its share is returned).
double WeakestSideStep(const cv::Mat& stepImage, const std::vector<cv::Point2d>& corners,
                       double enough = 0);

// The share of the side from a to b (the polygon's centre on its inner side) that shows a step
// of at least threshold levels, at the best of the side's positions moved out or in by up to
// reach pixels: whether a real edge runs near a side that was fitted only roughly.
double NearbySideStep(const cv::Mat& stepImage, cv::Point2d a, cv::Point2d b, cv::Point2d centre,
                      int reach, int threshold);

// stepImage: from StepImage; edges: the reduced frame's binary edge map (same size). On
// success the four corners (convex order, inside the frame) go to corners and true is
// returned. The accepted quadrilateral is the one whose weakest side is best supported; of
// those within a small margin of it, the largest.
bool FindLineQuadrilateral(const cv::Mat& stepImage, const cv::Mat& edges,
                           const QuadrilateralSearch& search, std::vector<cv::Point>& corners);

}  // namespace lumigrab
