/*
 * Orders text blocks top to bottom and left to right with a top-down merge sort on ReadsBefore. It
 * then joins their texts, choosing each separator from the same row geometry.
 */
#include "recognition/ReadingOrder.h"

namespace lumigrab::ocr {

namespace {

int MiddleY(const cv::Rect& r) {
    return r.y + r.height / 2;
}

int MiddleX(const cv::Rect& r) {
    return r.x + r.width / 2;
}

void MergeSort(std::vector<TextBlock>& blocks, std::size_t begin, std::size_t end,
               std::vector<TextBlock>& scratch) {
    const std::size_t n = end - begin;
    if (n < 2)
        return;
    // The left half takes the extra block: for begin 0 and end 5, middle is 3.
    const std::size_t middle = begin + (n + 1) / 2;
    MergeSort(blocks, begin, middle, scratch);
    MergeSort(blocks, middle, end, scratch);
    scratch.clear();
    std::size_t i = begin, j = middle;
    while (i < middle && j < end) {
        // Taking the left block whenever ReadsBefore holds keeps blocks with the same middle in
        // their input order.
        if (ReadsBefore(blocks[i], blocks[j]))
            scratch.push_back(std::move(blocks[i++]));
        else
            scratch.push_back(std::move(blocks[j++]));
    }
    while (i < middle)
        scratch.push_back(std::move(blocks[i++]));
    while (j < end)
        scratch.push_back(std::move(blocks[j++]));
    // The merged range sits in scratch from index 0 and is moved back to begin onwards.
    for (std::size_t k = 0; k < n; ++k)
        blocks[begin + k] = std::move(scratch[k]);
}

}  // namespace

bool ReadsBefore(const TextBlock& a, const TextBlock& b) {
    // Example: with a at y 0, height 20 (middle 10) and b at y 15, height 20, 10 < 15 fails. Since
    // 10 <= 35, the horizontal middles decide.
    if (MiddleY(a.rect) < b.rect.y)
        return true;
    return MiddleY(a.rect) <= b.rect.y + b.rect.height && MiddleX(a.rect) <= MiddleX(b.rect);
}

void SortForReading(std::vector<TextBlock>& blocks) {
    std::vector<TextBlock> scratch;
    scratch.reserve(blocks.size());
    MergeSort(blocks, 0, blocks.size(), scratch);
}

std::string JoinBlocks(const std::vector<TextBlock>& blocks) {
    std::string text;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0) {
            const cv::Rect& before = blocks[i - 1].rect;
            // Example: a previous block at y 100, height 30 ends at 130. A next block with middle
            // 120 gets blanks; one with middle 140 starts a new row.
            text += MiddleY(blocks[i].rect) < before.y + before.height ? "      " : "\r\n";
        }
        text += blocks[i].text;
    }
    return text;
}

}  // namespace lumigrab::ocr
