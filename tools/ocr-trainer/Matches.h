// The classifier's best classes for one character image.
#pragma once

#include "recognition/MqdfClassifier.h"

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace lumigrab::trainer {

struct Match {
    std::string gbk;  // one byte (ASCII) or two
    double distance = 0;
};

// Up to n matches, best first; empty when the classifier refuses the image.
std::vector<Match> BestMatches(ocr::COCRMQDF& classifier, const cv::Mat& character, int n);

}  // namespace lumigrab::trainer
