// The stages of candidate-outline detection on the reduced edge map, kept apart so each can
// be read (and tested) on its own. Reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace lumigrab {

using Outline = std::vector<cv::Point>;

// Large (minimumArea, in map pixels) and nearly rectangular: sides at most 1:8 and the
// convex hull filling at least 80 % of the fitted rectangle.
bool IsPageShaped(const Outline& outline, double minimumArea);

// Zeroes the frame border and every bright (> 125) pixel 8-connected to it, in place: what
// touches the frame edge is the desk or a cut-off object, not a page lying inside.
void ClearBorderConnected(cv::Mat& map);

// Outlines of the border-cleared map that are large (minimumArea, in pixels of the map) and
// nearly rectangular (sides at most 1:8, convex hull filling at least 80 % of the fitted
// rectangle).
std::vector<Outline> AcceptRectangularOutlines(const cv::Mat& cleared, double minimumArea);

// The regions of the closed map enclosed completely by edges that the border clearing erased
// (cleared is the closed map after it), by the same size and shape rules. Finds a page whose
// outline is closed but touches clutter reaching the frame border (a cable, desk texture, a
// hand). The boundaries run just inside the page edge.
std::vector<Outline> AcceptEnclosedOutlines(const cv::Mat& closed, const cv::Mat& cleared,
                                            double minimumArea);

// Outlines of the closed map for pages cut off by the frame edges: corner pieces are closed
// through the image corner, thin strips spanning the frame are ignored, thin corner pieces
// are cut away.
std::vector<Outline> AcceptCutOffOutlines(const cv::Mat& closed, double minimumArea);

// Removes pieces of the cut-off pass that touch the frame border (size: the map's) and lie
// wholly outside the bounding box of the other pieces, when at least two others remain: a
// page whose outline broke into several pieces is enclosed by them, and a piece apart from
// them at the frame edge is desk texture seen past the page. With fewer pieces there is no
// telling which one is the page, and all stay.
void DropStrayBorderPieces(std::vector<Outline>& outlines, cv::Size size);

// Joins outlines whose bounding boxes share at least half of either box, until none do.
void MergeOverlappingOutlines(std::vector<Outline>& outlines);

}  // namespace lumigrab
