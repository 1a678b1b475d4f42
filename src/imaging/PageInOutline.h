// One page among what its outline holds besides it: a hand holding its edge, clutter touching
// it. Their outlines join the page's, and the rectangle around them all holds desk the page
// does not. Reentrant.
//
// An outline is taken as it is when its hull, simplified, has four corners: a page seen from
// above or at an angle. More corners are something sticking out of the page; the page is then
// the quadrilateral of straight edge lines inside the outline's box whose sides all show a
// page edge, a step across them in the print-wiped frame (LineQuadrilateral.h). Wiping the
// print keeps its text lines and rules from passing for page edges.
#pragma once

#include "imaging/OutlinePasses.h"

#include <opencv2/core.hpp>

#include <vector>

namespace lumigrab {

// wipedSteps: StepImage of the print-wiped reduced frame; edges: the reduced frame's binary
// edge map; minimumArea: of a page, in reduced pixels. A single outline is narrowed to the
// page when one is found that way, and enclosed is set (the quadrilateral runs on the page edges
// themselves); otherwise both stay.
void NarrowToPage(const cv::Mat& wipedSteps, const cv::Mat& edges, double minimumArea,
                  std::vector<Outline>& outlines, bool& enclosed);

}  // namespace lumigrab
