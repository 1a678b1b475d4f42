// The crop stage for several documents lying apart on the base plate (cards, receipts,
// photographs): each detected outline becomes its own image. Reentrant.
#pragma once

#include "imaging/DocumentDetection.h"

#include <opencv2/core.hpp>

#include <vector>

namespace lumigrab {

// Appends one cut per document found in source (cut out of companion, which has the source's
// size; perspective-corrected when deformation is on), dropping empty cuts; appends source
// itself when nothing is found. An empty companion means the source.
void CutDocuments(const cv::Mat& source, const cv::Mat& companion, bool deformation,
                  const DetectionParameters& parameters, std::vector<cv::Mat>& out);

}  // namespace lumigrab
