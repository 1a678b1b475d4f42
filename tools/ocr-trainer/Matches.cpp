/*
 * Asks the classifier for its n best codes and distances for one character image and returns them
 * as Match entries, best first.
 */
#include "Matches.h"

namespace lumigrab::trainer {

std::vector<Match> BestMatches(ocr::COCRMQDF& classifier, const cv::Mat& character, int n) {
    if (character.empty() || n < 1)
        return {};
    // clone gives a continuous buffer, as the raw pointer below needs.
    const cv::Mat contiguous = character.clone();
    // Two bytes per code (the second 0 for ASCII) and a closing zero.
    std::vector<char> codes(2 * n + 1, '\0');
    std::vector<double> distances(n, -1.0);
    if (!classifier.RecognizeChar(contiguous.data, contiguous.cols, contiguous.rows, codes.data(),
                                  n, distances.data()))
        return {};
    std::vector<Match> matches;
    // Stops at the first empty code, so a shorter answer gives a shorter list.
    for (int i = 0; i < n && codes[2 * i] != '\0'; ++i)
        matches.push_back(
            {std::string(&codes[2 * i], codes[2 * i + 1] == '\0' ? 1 : 2), distances[i]});
    return matches;
}

}  // namespace lumigrab::trainer
