// How the watermark box of the preview looks and where it sits: the watermark settings plus
// the target rectangle (frame coordinates) it is centred on and the angle it is turned by.
#pragma once

#include <opencv2/core.hpp>

#include <string>

namespace lumigrab {

struct WatermarkDescription {
    std::string text;  // the watermark text (date, custom text or both), UTF-8
    int position = 4;  // 0 top left, 1 top right, 2 bottom left, 3 bottom right, 4 centre
    int size = 256;    // font height in pixels
    unsigned int colorRef = 0x0000FF;  // text colour 0x00BBGGRR
    int transparency = 50;             // 0 opaque .. 100 invisible
    cv::Rect target;                   // the box is centred on this rectangle's centre
    double angle = 0;                  // degrees, clockwise on screen

    friend bool operator==(const WatermarkDescription&, const WatermarkDescription&) = default;
};

}  // namespace lumigrab
