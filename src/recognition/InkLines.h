// Straight lines through a character image in the four orientations the stroke features use,
// and the ink runs along them.
//
// Thread rule: reentrant.
#pragma once

#include <cstdint>
#include <functional>

namespace lumigrab::ocr {

// Row and column step of an orientation, in the order horizontal, vertical, diagonal falling
// to the right, diagonal rising to the right (rows grow downwards).
struct InkStep {
    int dr, dc;
};
inline constexpr InkStep kInkOrientations[4] = {{0, 1}, {1, 0}, {1, 1}, {-1, 1}};

// Calls `run`(r, c, length) for every maximal run of non-zero pixels along the lines of
// orientation `step` through a rows x cols image, (r, c) being the run's first pixel. Lines
// are followed to the image border in full, diagonals included.
void ForEachInkRun(const std::uint8_t* pixels, int rows, int cols, InkStep step,
                   const std::function<void(int r, int c, int length)>& run);

// Number of consecutive non-zero pixels through (r, c) along `step`, both ways, counting
// (r, c) itself once; 0 when (r, c) is background.
int InkRunThrough(const std::uint8_t* pixels, int rows, int cols, int r, int c, InkStep step);

}  // namespace lumigrab::ocr
