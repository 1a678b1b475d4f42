#include "imaging/Perspective.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumigrab {

bool HoughStrongestLine(const cv::Mat& binary, int threshold, double rhoStep, double thetaStep,
                        double thetaMin, double thetaMax, NormalLine& line) {
    if (binary.empty() || binary.type() != CV_8UC1 || !(rhoStep > 0) || !(thetaStep > 0) ||
        !std::isfinite(thetaMin) || !std::isfinite(thetaMax)) {
        return false;
    }
    const double span = (thetaMax - thetaMin) / thetaStep - 1;
    if (!(span >= 1) || span > 1e6)
        return false;
    const int angles = static_cast<int>((thetaMax - thetaMin) / thetaStep) - 1;
    std::vector<double> cosines(angles), sines(angles);
    for (int i = 0; i < angles; ++i) {
        const double theta = thetaMin + i * thetaStep;
        cosines[i] = std::cos(theta);
        sines[i] = std::sin(theta);
    }
    const double diagonal = std::sqrt(static_cast<double>(binary.rows) * binary.rows +
                                      static_cast<double>(binary.cols) * binary.cols);
    const int n = static_cast<int>(diagonal / rhoStep) + 1;
    cv::Mat votes = cv::Mat::zeros(angles, 2 * n + 1, CV_64F);

    // Each pixel splits its vote between the two nearest distance bins, so a line's peak
    // does not depend on where it falls between bins.
    for (int y = 0; y < binary.rows; ++y) {
        const uchar* row = binary.ptr<uchar>(y);
        for (int x = 0; x < binary.cols; ++x) {
            if (row[x] == 0)
                continue;
            const double weight = row[x] == 255 ? 1.0 : row[x];
            for (int i = 0; i < angles; ++i) {
                const double r = n + (x * cosines[i] + y * sines[i]) / rhoStep;
                const int bin = static_cast<int>(r);
                double* cells = votes.ptr<double>(i);
                cells[bin] += weight * (bin + 1 - r);
                cells[bin + 1] += weight * (r - bin);
            }
        }
    }
    if (rhoStep < 1) {
        const int aperture = 1 + 2 * static_cast<int>(std::floor(0.5 / rhoStep));
        cv::GaussianBlur(votes, votes, cv::Size(aperture, aperture), aperture * 0.15 + 0.5);
    }

    double maximum = 0;
    cv::minMaxLoc(votes, nullptr, &maximum);
    if (maximum <= 0)
        return false;
    cv::Mat strength, dilated;
    votes.convertTo(strength, CV_8U, 255.0 / maximum);
    const int window = static_cast<int>(5 / rhoStep);
    cv::dilate(strength, dilated,
               cv::getStructuringElement(cv::MORPH_RECT, cv::Size(window, window)));

    // The strongest peak; among equals the first in row-by-row order.
    int best = -1;
    cv::Point bestCell;
    for (int i = 0; i < votes.rows; ++i) {
        for (int j = 0; j < votes.cols; ++j) {
            const int q = strength.at<uchar>(i, j);
            if (q != dilated.at<uchar>(i, j) || votes.at<double>(i, j) < threshold)
                continue;
            if (q > best) {
                best = q;
                bestCell = cv::Point(j, i);
            }
        }
    }
    if (best < 0)
        return false;
    line.theta = thetaMin + bestCell.y * thetaStep;
    line.rho = rhoStep * (bestCell.x - n);
    return true;
}

}  // namespace lumigrab
