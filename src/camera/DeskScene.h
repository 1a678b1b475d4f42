// The picture the virtual document camera looks at: a desk plate with a printed page (English
// and Chinese text, a QR code, a CODE-128 barcode), slightly turned, unevenly lit. The same
// seed, page and size always give the same picture.
#pragma once

#include "camera/DemoPage.h"

#include <opencv2/core/mat.hpp>

#include <array>
#include <cstdint>

namespace lumigrab {

// Page number that stands for the bare plate, nothing laid on it.
inline constexpr int kEmptyPlate = -1;

struct DeskSceneParameters {
    std::uint64_t seed = 1;
    int page = 0;  // 0, 1, ... or kEmptyPlate
    cv::Size size{2592, 1944};
};

struct DeskScene {
    cv::Mat picture;  // CV_8UC3; empty when the size is not positive
    // Corners of the page in picture pixels, clockwise from the page's top-left; all zero for
    // the bare plate.
    std::array<cv::Point2f, 4> pageCorners{};
};

DeskScene RenderDeskScene(const DeskSceneParameters& parameters);

}  // namespace lumigrab
