// Clean-up of binarized pages: what a binarized photograph typically keeps are isolated dark
// dots and black desk areas hanging into the page from its border.
//
// Thread rule: reentrant (no shared state). Speck removal keeps two bits per pixel of working
// state per calling thread between calls (a fresh full-size buffer costs more than the scan).
#pragma once

#include <opencv2/core.hpp>

namespace lumigrab {

// Gray levels below this count as dark (speck removal, one-bit output).
inline constexpr int kDarkLevel = 125;

// Whitens every eight-connected dark component (value < kDarkLevel) of fewer than `size`
// pixels, in place. False for images that are not 8-bit one-channel (left unchanged); a size
// of 0 or less changes nothing.
bool RemoveSpecks(cv::Mat& image, int size);

// Whitens black (value 0) areas that touch the image border, within the outer band of
// `marginFraction` of the height and width, where they are wider than an ellipse of
// `size` x `size`; thin lines reaching the border stay. In place; false (nothing changed) for
// empty images, images that are not 8-bit one-channel, a fraction outside [0, 0.5) or a size
// below 1.
bool ClearBorderBlack(cv::Mat& image, double marginFraction = 0.05, int size = 21);

}  // namespace lumigrab
