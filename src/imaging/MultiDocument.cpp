/*
 * Runs document detection on source. When detection fails, the uncut source is passed on;
 * otherwise each found rectangle is cut and appended to out in detection order, after whatever out
 * already holds.
 */
#include "imaging/MultiDocument.h"

#include "imaging/DocumentCut.h"

namespace lumigrab {

void CutDocuments(const cv::Mat& source, const cv::Mat& companion, bool deformation,
                  const DetectionParameters& parameters, std::vector<cv::Mat>& out) {
    if (source.empty())
        return;
    std::vector<cv::RotatedRect> documents;
    if (!DetectDocuments(source, parameters, documents)) {
        out.push_back(source);
        return;
    }
    for (const cv::RotatedRect& document : documents) {
        cv::Mat cut = CutDetectedDocument(source, companion, document, deformation);
        if (!cut.empty())
            out.push_back(std::move(cut));
    }
}

}  // namespace lumigrab
