#include "imaging/DocumentDetection.h"

#include "imaging/DocumentCut.h"
#include "imaging/EdgeStrength.h"
#include "imaging/ExchangeImage.h"
#include "imaging/LineQuadrilateral.h"
#include "imaging/OutlineGeometry.h"
#include "imaging/OutlinePasses.h"
#include "imaging/PageAroundPrint.h"
#include "imaging/PageInOutline.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

namespace lumigrab {
namespace {

// Pages inside the frame must cover at least this much of it, whatever the caller allows
// for pages cut off by the frame edges.
constexpr double kMinimumInnerAreaFraction = 0.0325;
constexpr double kMinimumWorkingScale = 0.1;

bool ValidParameters(const DetectionParameters& p) {
    // A working scale above 1 would enlarge the frame, without bound.
    return ValidApertures(p.medianAperture, p.gradientAperture) && p.workingScale <= 1 &&
           std::isfinite(p.workingScale) && std::isfinite(p.minAreaFraction) &&
           std::isfinite(p.thresholdFactor);
}

// The outline as a rectangle in full-resolution coordinates, its sides changed by widening
// pixels of the reduced map first. The Sobel aperture widened every edge by about its size,
// so an outline around an edge shrinks by it; the boundary of a region enclosed by edges
// runs on the inner side of the edge, along the page edge itself, and stays.
cv::RotatedRect ToFullResolution(const Outline& outline, double scale, int widening) {
    const cv::RotatedRect fitted = NormalizeAngle(cv::minAreaRect(outline));
    const cv::RotatedRect r = RefineByBox(fitted, cv::boundingRect(outline));
    return cv::RotatedRect(
        cv::Point2f(static_cast<float>(r.center.x / scale), static_cast<float>(r.center.y / scale)),
        cv::Size2f(static_cast<float>((r.size.width + widening) / scale),
                   static_cast<float>((r.size.height + widening) / scale)),
        r.angle);
}

// The edge map with gaps of a pixel closed.
cv::Mat CloseGaps(const cv::Mat& edges) {
    cv::Mat closed;
    cv::dilate(edges, closed, cv::Mat(), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    cv::erode(closed, closed, cv::Mat(), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    return closed;
}

// What a search is for: the one page on the plate, which every piece found belongs to, or
// several documents lying apart, each outlined on its own.
enum class Documents { One, Several };

// Pages lying inside the frame: outlines apart from the border, else (enclosed = true) the
// regions inside closed outlines that were erased with clutter reaching the border. Several
// documents take the regions beside the outlines (`regions`): a card lying on a cable next to
// cards lying free.
bool FindInnerPages(const cv::Mat& closed, double minimumArea, Documents documents,
                    std::vector<Outline>& outlines, bool& enclosed, std::vector<Outline>& regions) {
    cv::Mat cleared = closed.clone();
    ClearBorderConnected(cleared);
    outlines = AcceptRectangularOutlines(cleared, minimumArea);
    enclosed = outlines.empty();
    if (enclosed) {
        outlines = AcceptEnclosedOutlines(closed, cleared, minimumArea);
    } else if (documents == Documents::Several) {
        regions = AcceptEnclosedOutlines(closed, cleared, minimumArea);
        std::erase_if(regions, [&](const Outline& region) {
            const cv::Rect box = cv::boundingRect(region);
            return std::any_of(outlines.begin(), outlines.end(), [&](const Outline& outline) {
                return !(box & cv::boundingRect(outline)).empty();
            });
        });
    }
    return !outlines.empty();
}

// Outlines that are all print on a page filling the frame give way to the paper around them,
// or to nothing (the whole frame) when that paper cannot be outlined. Without any outline, a
// page filling most of the frame is the paper under the frame's centre.
void ReplacePrintByPaper(const cv::Mat& reduced, const cv::Mat& wiped, const cv::Mat& wipedSteps,
                         std::vector<Outline>& outlines, bool& enclosed) {
    const bool print = std::all_of(outlines.begin(), outlines.end(), [&](const Outline& outline) {
        return IsPrintOnPaper(wipedSteps, outline);
    });
    if (!print)
        return;
    const cv::Point centre(reduced.cols / 2, reduced.rows / 2);
    const std::vector<Outline> seeds =
        outlines.empty() ? std::vector<Outline>{{centre, centre + cv::Point(1, 1)}} : outlines;
    Outline page;
    if (FindPaperAroundPrint(wiped, seeds, page)) {
        outlines = {page};
        enclosed = true;
    } else {
        outlines.clear();
    }
}

// The outlines as candidates in full-resolution coordinates, overlapping ones joined first.
void AppendCandidates(std::vector<Outline> outlines, double scale, int widening,
                      std::vector<cv::RotatedRect>& candidates) {
    MergeOverlappingOutlines(outlines);
    for (const Outline& outline : outlines) {
        const cv::RotatedRect r = ToFullResolution(outline, scale, widening);
        // An outline no wider than the aperture has no page inside it.
        if (r.size.width > 0 && r.size.height > 0)
            candidates.push_back(r);
    }
}

// Whether the rectangle around all outlines shows a step along each of its sides inside the
// frame, as a page edge does (as much as is asked of a page found between lines).
bool OutlinesAPage(const cv::Mat& stepImage, const std::vector<Outline>& outlines) {
    std::vector<cv::Point> points;
    for (const Outline& outline : outlines)
        points.insert(points.end(), outline.begin(), outline.end());
    if (points.empty())
        return false;
    cv::Point2f corners[4];
    cv::minAreaRect(points).points(corners);
    const double enough = QuadrilateralSearch{}.minimumSupport;
    return WeakestSideStep(stepImage, {corners, corners + 4}, enough) >= enough;
}

// A page inside the frame whose outline is broken or runs into clutter, as the quadrilateral
// of straight edge lines with a brightness step all along its sides. Its sides run on the
// page edges themselves (enclosed = true: no widening to undo).
bool FindPageBetweenLines(const cv::Mat& stepImage, const cv::Mat& edges, double minimumArea,
                          std::vector<Outline>& outlines, bool& enclosed) {
    QuadrilateralSearch search;
    search.minimumArea = minimumArea;
    Outline corners;
    if (!FindLineQuadrilateral(stepImage, edges, search, corners))
        return false;
    outlines = {corners};
    enclosed = true;
    return true;
}

}  // namespace

// The search itself; OpenCV reports what it cannot do (out of memory) by exceptions.
static bool FindCandidates(const cv::Mat& image, const DetectionParameters& parameters,
                           Documents documents, std::vector<cv::RotatedRect>& candidates) {
    if (!IsExchangeImage(image) || !ValidParameters(parameters))
        return false;
    const double scale = std::max(parameters.workingScale, kMinimumWorkingScale);
    const cv::Mat reduced = ReduceForDetection(image, scale);
    if (reduced.empty())
        return false;

    const cv::Mat strength =
        EdgeStrength(reduced, parameters.medianAperture, parameters.gradientAperture);
    const cv::Mat edges = ThresholdEdges(strength, parameters.thresholdFactor);
    const cv::Mat closed = CloseGaps(edges);
    const double area = static_cast<double>(reduced.rows) * reduced.cols;
    const double innerArea = area * std::max(kMinimumInnerAreaFraction, parameters.minAreaFraction);
    std::vector<Outline> outlines, regions;
    bool enclosed = false;
    const bool inner = FindInnerPages(closed, innerArea, documents, outlines, enclosed, regions);
    if (!inner) {
        outlines = AcceptCutOffOutlines(closed, area * parameters.minAreaFraction);
        // Pieces apart at the frame edge are desk texture beside the one page, or documents
        // of their own.
        if (documents == Documents::One)
            DropStrayBorderPieces(outlines, reduced.size());
        enclosed = false;
        // These pieces may be a page running off the frame, or clutter around a page whose
        // outline broke. When they do not outline a page themselves, a page of straight edge
        // lines lying wholly inside the frame is taken instead.
        const cv::Mat steps = StepImage(reduced);
        if (!OutlinesAPage(steps, outlines))
            FindPageBetweenLines(steps, edges, innerArea, outlines, enclosed);
    }
    // Cards cut off by the frame edge show no step along the edge, as print does; several
    // documents lying apart are not print on one page.
    if (documents == Documents::One) {
        const cv::Mat wiped = WipePrint(reduced);
        const cv::Mat wipedSteps = StepImage(wiped);
        // A hand or clutter joined to the page's outline.
        if (inner)
            NarrowToPage(wipedSteps, edges, innerArea, outlines, enclosed);
        ReplacePrintByPaper(reduced, wiped, wipedSteps, outlines, enclosed);
    }
    AppendCandidates(std::move(outlines), scale, enclosed ? 0 : -parameters.gradientAperture,
                     candidates);
    AppendCandidates(std::move(regions), scale, 0, candidates);
    return !candidates.empty();
}

// The search with OpenCV's exceptions turned into "nothing found".
static bool FindCandidatesSafely(const cv::Mat& image, const DetectionParameters& parameters,
                                 Documents documents, std::vector<cv::RotatedRect>& candidates) {
    candidates.clear();
    try {
        return FindCandidates(image, parameters, documents, candidates);
    } catch (const std::exception&) {
        candidates.clear();
        return false;
    }
}

bool DetectDocuments(const cv::Mat& image, const DetectionParameters& parameters,
                     std::vector<cv::RotatedRect>& documents) {
    return FindCandidatesSafely(image, parameters, Documents::Several, documents);
}

bool DetectDocument(const cv::Mat& image, const DetectionParameters& parameters,
                    cv::RotatedRect& document) {
    std::vector<cv::RotatedRect> candidates;
    if (!FindOutlineCandidates(image, parameters, candidates))
        return false;
    std::vector<cv::Point> corners;
    for (const cv::RotatedRect& candidate : candidates) {
        const std::vector<cv::Point> closed = ClosedCornerList(candidate);
        corners.insert(corners.end(), closed.begin(), closed.end());
    }
    document = NormalizeAngle(cv::minAreaRect(corners));
    return true;
}

cv::Mat DetectAndCut(const cv::Mat& image, int margin, const DetectionParameters& parameters) {
    cv::RotatedRect document;
    if (!DetectDocument(image, parameters, document))
        return {};
    if (margin < 0) {
        const float grow = -2.0f * static_cast<float>(margin);
        document.size.width += grow;
        document.size.height += grow;
    }
    const cv::Mat cut = CutRotatedRect(image, document);
    if (cut.empty() || margin <= 0)
        return cut;
    const long long trim = 2LL * margin;
    if (trim >= cut.cols || trim >= cut.rows)
        return {};
    return cut(cv::Rect(margin, margin, cut.cols - 2 * margin, cut.rows - 2 * margin)).clone();
}

bool FindOutlineCandidates(const cv::Mat& image, const DetectionParameters& parameters,
                           std::vector<cv::RotatedRect>& candidates) {
    return FindCandidatesSafely(image, parameters, Documents::One, candidates);
}

}  // namespace lumigrab
