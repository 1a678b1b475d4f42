/*
 * Passes over a binary map that turn its bright regions into candidate page outlines.
 * ClearBorderConnected wipes regions reaching the image frame. The Accept functions pick outlines
 * that are page-shaped, that are holes of wiped regions, or that are pieces cut off by the
 * borders. DropStrayBorderPieces and MergeOverlappingOutlines edit such lists in place, judging
 * them by bounding boxes. The two constants hold the shape rule shared by IsPageShaped and IsThin.
 */
#include "imaging/OutlinePasses.h"

#include "imaging/OutlineGeometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace lumigrab {
namespace {

// A 1:8 side ratio, e.g. a 400x40 rectangle gives 0.1 and counts as thin.
constexpr double kMinimumSideRatio = 0.125;
// Hull area over fitted-rectangle area; a triangle fills 0.5 and fails.
constexpr double kMinimumFilling = 0.8;

std::vector<Outline> ExternalOutlines(const cv::Mat& map) {
    std::vector<Outline> outlines;
    cv::findContours(map, outlines, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    return outlines;
}

bool IsThin(const cv::RotatedRect& r) {
    return r.size.width / r.size.height < kMinimumSideRatio ||
           r.size.height / r.size.width < kMinimumSideRatio;
}

// The image corner a piece touches through exactly two adjacent borders, or -1.
int CornerTouched(bool left, bool top, bool right, bool bottom) {
    // Three or four borders, or two opposite ones, give -1, so such pieces are never closed
    // through a corner.
    if (left && top && !right && !bottom)
        return 0;
    if (top && right && !left && !bottom)
        return 1;
    if (right && bottom && !left && !top)
        return 2;
    if (bottom && left && !top && !right)
        return 3;
    return -1;
}

}  // namespace

// Large (minimumArea, in map pixels) and nearly rectangular: sides at most 1:8 and the
// convex hull filling at least 80 % of the fitted rectangle.
bool IsPageShaped(const Outline& outline, double minimumArea) {
    // The fitted rotated rectangle's area stands for the piece's size, so a ragged outline is
    // judged by the rectangle it spans.
    const cv::RotatedRect m = cv::minAreaRect(outline);
    const float area = m.size.width * m.size.height;
    if (area < minimumArea || m.size.width / m.size.height < kMinimumSideRatio ||
        m.size.height / m.size.width < kMinimumSideRatio) {
        return false;
    }
    Outline hull;
    cv::convexHull(outline, hull);
    // Hull rather than outline area, so dents in the edge do not count against the filling.
    return cv::contourArea(hull) / area >= kMinimumFilling;
}

void ClearBorderConnected(cv::Mat& map) {
    const int rows = map.rows;
    const int cols = map.cols;
    std::vector<cv::Point> stack;
    stack.reserve(2 * static_cast<size_t>(rows + cols));
    for (int x = 0; x < cols; ++x) {
        stack.emplace_back(x, 0);
        stack.emplace_back(x, rows - 1);
    }
    for (int y = 0; y < rows; ++y) {
        stack.emplace_back(0, y);
        stack.emplace_back(cols - 1, y);
    }
    while (!stack.empty()) {
        const cv::Point p = stack.back();
        stack.pop_back();
        // Seeds are zeroed whatever their value, so the whole one-pixel frame ends at 0;
        // neighbours are zeroed as they are pushed, so an interior pixel enters the stack at most
        // once.
        map.at<uchar>(p) = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const cv::Point n(p.x + dx, p.y + dy);
                if ((dx == 0 && dy == 0) || n.x < 0 || n.y < 0 || n.x >= cols || n.y >= rows) {
                    continue;
                }
                uchar& value = map.at<uchar>(n);
                // Eight-connected growth: a region touching the frame even diagonally is wiped.
                if (value > 125) {
                    value = 0;
                    stack.push_back(n);
                }
            }
        }
    }
}

std::vector<Outline> AcceptRectangularOutlines(const cv::Mat& cleared, double minimumArea) {
    std::vector<Outline> accepted;
    for (Outline& outline : ExternalOutlines(cleared)) {
        if (IsPageShaped(outline, minimumArea))
            accepted.push_back(std::move(outline));
    }
    return accepted;
}

std::vector<Outline> AcceptEnclosedOutlines(const cv::Mat& closed, const cv::Mat& cleared,
                                            double minimumArea) {
    std::vector<Outline> boundaries;
    std::vector<cv::Vec4i> hierarchy;
    // RETR_CCOMP gives two levels: outer boundaries have no parent, and holes have their
    // component's boundary as parent, so only holes pass the parent >= 0 test below.
    cv::findContours(closed, boundaries, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    std::vector<Outline> accepted;
    for (size_t i = 0; i < boundaries.size(); ++i) {
        const int parent = hierarchy[i][3];
        // Contour points lie on the component's own pixels.
        const bool erased = parent >= 0 && cleared.at<uchar>(boundaries[parent].front()) == 0;
        // Accepted outlines are thus holes inside regions missing from cleared, e.g. a page lying
        // within a bright ring that reaches the image border.
        if (erased && IsPageShaped(boundaries[i], minimumArea)) {
            accepted.push_back(std::move(boundaries[i]));
        }
    }
    return accepted;
}

std::vector<Outline> AcceptCutOffOutlines(const cv::Mat& closed, double minimumArea) {
    const int rows = closed.rows;
    const int cols = closed.cols;
    std::vector<Outline> kept;                         // drawn as they are
    std::vector<std::pair<Outline, int>> corners;      // closed through the corner, drawn
    std::vector<std::pair<Outline, int>> thinCorners;  // closed through the corner, erased
    // Each piece goes to the first bucket that fits, checked in this order; thin pieces spanning
    // the image top to bottom or side to side are dropped outright.
    for (Outline& outline : ExternalOutlines(closed)) {
        const cv::Rect box = cv::boundingRect(outline);
        const cv::RotatedRect m = cv::minAreaRect(outline);
        if (m.size.width == 0 || m.size.height == 0)
            continue;
        // Borders count their first two pixel lines, matching CloseCornerPiece's border test.
        const bool left = box.x <= 1;
        const bool top = box.y <= 1;
        const bool right = box.x + box.width >= cols - 1;
        const bool bottom = box.y + box.height >= rows - 1;
        const bool thin = IsThin(m);
        if (thin && ((top && bottom) || (left && right)))
            continue;
        const int corner = CornerTouched(left, top, right, bottom);
        if (corner >= 0 && thin) {
            thinCorners.emplace_back(std::move(outline), corner);
            continue;
        }
        const long long boxArea = static_cast<long long>(box.width) * box.height;
        // Example: in a 1000x800 image a corner piece with a 600x500 box has 300000 > 266666
        // pixels and is closed; a smaller, non-thin one falls to the plain area test below.
        if (corner >= 0 && boxArea > static_cast<long long>(rows) * cols / 3) {
            corners.emplace_back(std::move(outline), corner);
            continue;
        }
        if (!thin && m.size.width * m.size.height > minimumArea)
            kept.push_back(std::move(outline));
    }

    cv::Mat map = cv::Mat::zeros(closed.size(), CV_8U);
    cv::drawContours(map, kept, -1, cv::Scalar(255), cv::FILLED, cv::LINE_8);
    for (const auto& [outline, corner] : corners) {
        const std::vector<Outline> polygon = {CloseCornerPiece(outline, corner, cols, rows)};
        cv::fillPoly(map, polygon, cv::Scalar(255));
    }
    // Erasing comes last, so thin corner pieces cut through anything filled above; the 3-pixel
    // stroke also removes the polygon's edge pixels.
    for (const auto& [outline, corner] : thinCorners) {
        const std::vector<Outline> polygon = {CloseCornerPiece(outline, corner, cols, rows)};
        cv::polylines(map, polygon, true, cv::Scalar(0), 3);
        cv::fillPoly(map, polygon, cv::Scalar(0));
    }
    // Re-tracing joins filled regions that now touch into one outline and returns corner pieces
    // with their closing edges.
    return ExternalOutlines(map);
}

void DropStrayBorderPieces(std::vector<Outline>& outlines, cv::Size size) {
    constexpr size_t kMinimumOthers = 2;
    // With fewer than three outlines nothing is judged.
    if (outlines.size() < kMinimumOthers + 1)
        return;
    std::vector<cv::Rect> boxes;
    for (const Outline& outline : outlines)
        boxes.push_back(cv::boundingRect(outline));
    const auto stray = [&](size_t i) {
        const cv::Rect& box = boxes[i];
        const bool atBorder = box.x <= 1 || box.y <= 1 || box.x + box.width >= size.width - 1 ||
                              box.y + box.height >= size.height - 1;
        cv::Rect others;
        for (size_t j = 0; j < boxes.size(); ++j) {
            if (j != i)
                others = others.empty() ? boxes[j] : (others | boxes[j]);
        }
        // Stray means at a border, with a box disjoint from the box enclosing all other outlines.
        return atBorder && (box & others).empty();
    };
    std::vector<bool> drop(outlines.size());
    for (size_t i = 0; i < outlines.size(); ++i)
        drop[i] = stray(i);
    // Pieces mostly apart from each other are separate objects, not one broken page.
    if (std::count(drop.begin(), drop.end(), false) < static_cast<std::ptrdiff_t>(kMinimumOthers))
        return;
    // Example: two overlapping page halves and a strip apart at the left border leave two kept, so
    // the strip is dropped; if all three lay apart at borders, none would remain and nothing is
    // dropped.
    std::vector<Outline> kept;
    for (size_t i = 0; i < outlines.size(); ++i) {
        if (!drop[i])
            kept.push_back(std::move(outlines[i]));
    }
    outlines = std::move(kept);
}

void MergeOverlappingOutlines(std::vector<Outline>& outlines) {
    const auto overlapping = [](const cv::Rect& a, const cv::Rect& b) {
        const int left = std::max(a.x, b.x);
        const int top = std::max(a.y, b.y);
        const int right = std::min(a.x + a.width, b.x + b.width);
        const int bottom = std::min(a.y + a.height, b.y + b.height);
        // Boxes that only touch share 0 and do not merge.
        if (left > right || top > bottom)
            return false;
        const double shared = static_cast<double>(right - left) * (bottom - top);
        // Half of either box is enough: a 40x40 box inside a 100x100 one shares 1600 pixels, all
        // of the small box.
        return shared / a.area() >= 0.5 || shared / b.area() >= 0.5;
    };
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < outlines.size() && !merged; ++i) {
            for (size_t j = i + 1; j < outlines.size() && !merged; ++j) {
                if (!overlapping(cv::boundingRect(outlines[i]), cv::boundingRect(outlines[j]))) {
                    continue;
                }
                // The merged outline is the two point lists end to end, not a traced contour; its
                // bounding box covers both.
                outlines[i].insert(outlines[i].end(), outlines[j].begin(), outlines[j].end());
                outlines.erase(outlines.begin() + static_cast<std::ptrdiff_t>(j));
                // The scan restarts after every merge because the grown box may now overlap
                // outlines already passed.
                merged = true;
            }
        }
    }
}

}  // namespace lumigrab
