/*
 * Walks straight lines of a given step through a row-major byte image. It either reports every
 * maximal run of non-zero pixels on each line or measures the run through one pixel. Both treat
 * positions off the image as background, so every run stops at the border.
 */
#include "recognition/InkLines.h"

#include <cstddef>

namespace lumigrab::ocr {

namespace {

bool Inside(int rows, int cols, int r, int c) {
    return r >= 0 && r < rows && c >= 0 && c < cols;
}

bool Ink(const std::uint8_t* pixels, int rows, int cols, int r, int c) {
    return Inside(rows, cols, r, c) && pixels[static_cast<std::size_t>(r) * cols + c] != 0;
}

}  // namespace

void ForEachInkRun(const std::uint8_t* pixels, int rows, int cols, InkStep step,
                   const std::function<void(int r, int c, int length)>& run) {
    // Every pixel is tried as a line start. For step {1, 1} on a 3 x 4 image, only row 0 and
    // column 0 start lines, six in all.
    for (int r0 = 0; r0 < rows; ++r0) {
        for (int c0 = 0; c0 < cols; ++c0) {
            // Each line is followed once, from the pixel whose predecessor lies outside.
            if (Inside(rows, cols, r0 - step.dr, c0 - step.dc))
                continue;
            int length = 0;
            int r = r0;
            int c = c0;
            for (; Inside(rows, cols, r, c); r += step.dr, c += step.dc) {
                if (pixels[static_cast<std::size_t>(r) * cols + c] != 0) {
                    ++length;
                    continue;
                }
                // A background pixel closes the run before it. The run's first pixel lies length
                // steps back from the current position.
                if (length > 0)
                    run(r - length * step.dr, c - length * step.dc, length);
                length = 0;
            }
            // A run reaching the border is reported here, with r and c already one step outside
            // the image.
            if (length > 0)
                run(r - length * step.dr, c - length * step.dc, length);
        }
    }
}

int InkRunThrough(const std::uint8_t* pixels, int rows, int cols, int r, int c, InkStep step) {
    if (!Ink(pixels, rows, cols, r, c))
        return 0;
    int length = 1;
    // Counts forward, then backward; the initial 1 is (r, c) itself.
    for (int k = 1; Ink(pixels, rows, cols, r + k * step.dr, c + k * step.dc); ++k)
        ++length;
    for (int k = 1; Ink(pixels, rows, cols, r - k * step.dr, c - k * step.dc); ++k)
        ++length;
    return length;
}

}  // namespace lumigrab::ocr
