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

    // Only the distance bins the voting pixels reach are kept, with a margin of empty bins
    // wider than the smoothing and the peak window reach: beside those, the accumulator of the
    // whole distance range holds zeros only, which change neither its peaks nor their order.
    const cv::Rect box = cv::boundingRect(binary);
    if (box.empty())
        return false;
    const int margin = 2 * (static_cast<int>(5 / rhoStep) + static_cast<int>(1 / rhoStep) + 2);
    double nearest = diagonal, farthest = -diagonal;
    const double xs[2] = {static_cast<double>(box.x), static_cast<double>(box.x + box.width - 1)};
    const double ys[2] = {static_cast<double>(box.y), static_cast<double>(box.y + box.height - 1)};
    for (int i = 0; i < angles; ++i) {
        for (const double x : xs) {
            for (const double y : ys) {
                const double r = x * cosines[i] + y * sines[i];
                nearest = std::min(nearest, r);
                farthest = std::max(farthest, r);
            }
        }
    }
    const int first = std::max(0, static_cast<int>(n + nearest / rhoStep) - margin);
    const int last = std::min(2 * n, static_cast<int>(n + farthest / rhoStep) + 1 + margin);
    cv::Mat votes = cv::Mat::zeros(angles, last - first + 1, CV_64F);

    struct Voter {
        double x, y, weight;
    };
    std::vector<Voter> voters;
    for (int y = box.y; y < box.y + box.height; ++y) {
        const uchar* row = binary.ptr<uchar>(y);
        for (int x = box.x; x < box.x + box.width; ++x) {
            if (row[x] != 0)
                voters.push_back(
                    {static_cast<double>(x), static_cast<double>(y), row[x] == 255 ? 1.0 : row[x]});
        }
    }
    // Each pixel splits its vote between the two nearest distance bins, so a line's peak
    // does not depend on where it falls between bins. One angle at a time keeps its row of
    // the accumulator in the cache; every cell still adds its votes in pixel order.
    const bool wholeBins = rhoStep == 1;  // no division needed (it would change nothing)
    for (int i = 0; i < angles; ++i) {
        double* cells = votes.ptr<double>(i) - first;
        const double c = cosines[i], s = sines[i];
        for (const Voter& v : voters) {
            const double distance = v.x * c + v.y * s;
            const double r = n + (wholeBins ? distance : distance / rhoStep);
            const int bin = static_cast<int>(r);
            cells[bin] += v.weight * (bin + 1 - r);
            cells[bin + 1] += v.weight * (r - bin);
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
    line.rho = rhoStep * (bestCell.x + first - n);
    return true;
}

}  // namespace lumigrab
