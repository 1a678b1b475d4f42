// The text of one recognized line from its chosen characters and their places. Beyond taking
// the candidates' texts it restores what the size normalization hides and what the
// segmentation drops in Latin text: the case of letters whose small and capital forms have the
// same shape (c/C, o/O, s/S, ...) and the comma/apostrophe and full stop/middle dot pairs, from
// each character's height and position against the line's baseline; and the spaces between
// words, from the gaps between Latin characters. A lone dash no wider than a character is the
// Chinese "one", whose shape it shares.
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace lumigrab::ocr {

// `pieces` are GBK texts (a single blank for a rejected item) with their rectangles in the
// line image; `charHeight` the line's character height. Rejected items vanish.
// True when the gap between two Latin characters side by side separates words.
bool SeparatesWords(const cv::Rect& left, const cv::Rect& right, int charHeight);

std::string ComposeLineText(const std::vector<std::string>& pieces,
                            const std::vector<cv::Rect>& rects, int charHeight);

}  // namespace lumigrab::ocr
