// Pages that fill most of the frame (a book opened under the camera, an A3 sheet, a close-up):
// the outlines detection finds inside them are print (a text block, a table, a footer rule),
// and the page is the paper around them, running off the frame. Reentrant.
//
// Print is told from a page by its sides: a page edge has paper on one side and something
// else on the other; print has paper on both sides once the print itself is wiped out by a
// grey closing wider than text lines and rules.
#pragma once

#include "imaging/OutlinePasses.h"

#include <opencv2/core.hpp>

#include <vector>

namespace lumigrab {

// The reduced frame (8-bit BGR or gray) with dark print narrower than a few per cent of the
// frame filled with the paper around it.
cv::Mat WipePrint(const cv::Mat& reduced);

// Whether the outline (in pixels of the reduced frame) is print on a page: at least two of
// the sides of the rectangle it stands for (the upright box for a skewed fit) that do not lie
// on the frame border show no step near them in the step image of the wiped frame.
bool IsPrintOnPaper(const cv::Mat& wipedSteps, const Outline& outline);

// The paper around the print outlines in the wiped frame, grown from their centres while the
// level changes gradually (uneven light) and stopped by steps (the page edge). True when that
// paper reaches the frame border, covers at least the print, is lighter than the rest of the
// frame and leaves some of the frame to cut away: page gets its outline.
bool FindPaperAroundPrint(const cv::Mat& wiped, const std::vector<Outline>& print, Outline& page);

}  // namespace lumigrab
