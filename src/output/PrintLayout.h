// Where a picture goes on a printed sheet: at its own physical size (the resolution it was taken
// at against the printer's resolution) or scaled to fill the printable area, centred either way.
//
// Thread rule: reentrant; pure computation.
#pragma once

#include <opencv2/core.hpp>

namespace lumigrab {

struct PrintInputs {
    cv::Size image;       // pixels of the picture
    cv::Size printable;   // printable area in printer pixels
    int printerDpiX = 0;  // printer pixels per inch
    int printerDpiY = 0;
    int imageDpiX = 0;     // XDPI
    int imageDpiY = 0;     // YDPI
    bool ownScale = true;  // print TYPE 0 in device mode 0; otherwise scaled to the page
};

struct PrintPlacement {
    cv::Rect target;  // printer pixels; may reach past the printable area at own scale
    bool scaled = false;
    // Own scale was asked for but XDPI or YDPI is below 1 (not set): printed scaled instead.
    bool resolutionUnknown = false;
};

// Own scale: width x printer X resolution / XDPI by height x printer Y resolution / YDPI, so a
// picture of XDPI pixels per inch keeps its size on paper. Scaled: the largest size of the same
// proportions that fits the printable area. Both centred with integer division. An empty picture
// or printable area gives an empty target.
PrintPlacement PlacePrint(const PrintInputs& inputs);

}  // namespace lumigrab
