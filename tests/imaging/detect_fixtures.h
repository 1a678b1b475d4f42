// Synthetic desk scenes for the detection tests: white pages with printed lines lying on a
// plate, drawn at known positions so the found outlines can be checked against them.
#pragma once

#include "imaging/OutlineGeometry.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <vector>

namespace lumigrab::fixtures {

// A plate of one grey level with a little sensor noise (fixed seed: every run sees the same
// picture).
inline cv::Mat Plate(cv::Size size, int level = 45) {
    cv::Mat noise(size, CV_8UC3);
    cv::RNG rng(20240613);
    rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(4));
    cv::Mat plate(size, CV_8UC3, cv::Scalar(level, level + 5, level + 10));
    cv::Mat noisy;
    cv::add(plate, noise, noisy, cv::noArray(), CV_8UC3);
    return noisy;
}

inline std::vector<cv::Point> Polygon(const std::array<cv::Point2f, 4>& corners) {
    std::vector<cv::Point> polygon;
    for (const cv::Point2f& p : corners)
        polygon.emplace_back(cvRound(p.x), cvRound(p.y));
    return polygon;
}

// A page with a few lines of "print" well inside its edges.
inline void DrawPage(cv::Mat& scene, const std::array<cv::Point2f, 4>& corners, int paper = 235) {
    cv::fillConvexPoly(scene, Polygon(corners), cv::Scalar(paper, paper, paper), cv::LINE_AA);
    const cv::Point2f top = corners[1] - corners[0];
    const cv::Point2f down = corners[3] - corners[0];
    for (float f = 0.2f; f < 0.85f; f += 0.12f) {
        const cv::Point2f from = corners[0] + down * f + top * 0.15f;
        const cv::Point2f to = corners[0] + down * f + top * 0.7f;
        cv::line(scene, from, to, cv::Scalar(40, 40, 40), 4, cv::LINE_AA);
    }
}

inline void DrawPage(cv::Mat& scene, const cv::RotatedRect& page, int paper = 235) {
    DrawPage(scene, RotatedRectCornerPoints(page), paper);
}

// The part of the convex polygon subject inside the convex polygon clip (Sutherland-Hodgman,
// in double precision). cv::intersectConvexConvex can report more than the smaller area for
// polygons sharing corners, which would let a wrong outline pass.
inline std::vector<cv::Point2d> ClipConvex(std::vector<cv::Point2d> subject,
                                           std::vector<cv::Point2d> clip) {
    const auto signedArea = [](const std::vector<cv::Point2d>& p) {
        double sum = 0;
        for (size_t i = 0; i < p.size(); ++i)
            sum += p[i].cross(p[(i + 1) % p.size()]);
        return sum / 2;
    };
    if (signedArea(clip) < 0)
        std::reverse(clip.begin(), clip.end());
    for (size_t e = 0; e < clip.size() && !subject.empty(); ++e) {
        const cv::Point2d a = clip[e];
        const cv::Point2d edge = clip[(e + 1) % clip.size()] - a;
        const auto inside = [&](const cv::Point2d& p) { return edge.cross(p - a) >= 0; };
        std::vector<cv::Point2d> kept;
        for (size_t i = 0; i < subject.size(); ++i) {
            const cv::Point2d p = subject[i];
            const cv::Point2d q = subject[(i + 1) % subject.size()];
            if (inside(p))
                kept.push_back(p);
            if (inside(p) != inside(q)) {
                const double t = edge.cross(a - p) / edge.cross(q - p);
                kept.push_back(p + t * (q - p));
            }
        }
        subject = std::move(kept);
    }
    return subject;
}

// Intersection over union of two convex polygons.
inline double IoU(const std::vector<cv::Point2d>& a, const std::vector<cv::Point2d>& b) {
    const auto area = [](const std::vector<cv::Point2d>& p) {
        if (p.size() < 3)
            return 0.0;
        std::vector<cv::Point2f> f(p.begin(), p.end());
        return cv::contourArea(f);
    };
    const double both = area(ClipConvex(a, b));
    const double either = area(a) + area(b) - both;
    return either > 0 ? both / either : 0;
}

inline double IoU(const std::array<cv::Point2f, 4>& a, const std::array<cv::Point2f, 4>& b) {
    return IoU(std::vector<cv::Point2d>(a.begin(), a.end()),
               std::vector<cv::Point2d>(b.begin(), b.end()));
}

inline double IoU(const cv::RotatedRect& a, const cv::RotatedRect& b) {
    return IoU(RotatedRectCornerPoints(a), RotatedRectCornerPoints(b));
}

}  // namespace lumigrab::fixtures
