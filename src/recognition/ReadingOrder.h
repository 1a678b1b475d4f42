// Putting the recognized lines of a page in reading order and joining their texts.
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace lumigrab::ocr {

struct TextBlock {
    std::string text;  // GBK
    cv::Rect rect;     // page pixels
};

// True when `a` comes before `b`: its middle is above b's top, or, not below b's bottom, its
// horizontal middle is not right of b's.
bool ReadsBefore(const TextBlock& a, const TextBlock& b);

// Stable merge sort by ReadsBefore (the relation is no strict order, so the merge pattern
// itself decides between blocks it cannot order).
void SortForReading(std::vector<TextBlock>& blocks);

// The texts joined: six blanks between blocks on the same row (the next one's middle above the
// previous one's bottom), "\r\n" between rows.
std::string JoinBlocks(const std::vector<TextBlock>& blocks);

}  // namespace lumigrab::ocr
