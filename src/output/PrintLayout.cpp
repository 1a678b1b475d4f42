/*
 * Computes where a picture lands on the sheet. It uses the picture's own physical size when that
 * is asked for and all four resolutions are known; otherwise it uses the largest proportional fit.
 * Either way the picture is centred in the printable area.
 */
#include "output/PrintLayout.h"

#include <algorithm>

namespace lumigrab {
namespace {

cv::Size OwnScaleSize(const PrintInputs& in) {
    // 64-bit products: a large picture on a fine printer overflows int.
    const long long width = static_cast<long long>(in.image.width) * in.printerDpiX / in.imageDpiX;
    const long long height =
        static_cast<long long>(in.image.height) * in.printerDpiY / in.imageDpiY;
    // Capping each side at 2^30 keeps the cast to int from wrapping.
    constexpr long long kLargest = 1 << 30;
    return {static_cast<int>(std::min(width, kLargest)),
            static_cast<int>(std::min(height, kLargest))};
}

cv::Size FittedSize(const PrintInputs& in) {
    // The smaller ratio makes both sides fit. For example, 4000x3000 into 4800x6800 gives min(1.2,
    // 2.27) = 1.2, hence 4800x3600, placed at (0, 1600).
    const double scale = std::min(static_cast<double>(in.printable.width) / in.image.width,
                                  static_cast<double>(in.printable.height) / in.image.height);
    return {static_cast<int>(in.image.width * scale), static_cast<int>(in.image.height * scale)};
}

}  // namespace

PrintPlacement PlacePrint(const PrintInputs& inputs) {
    PrintPlacement placement;
    if (inputs.image.width < 1 || inputs.image.height < 1 || inputs.printable.width < 1 ||
        inputs.printable.height < 1) {
        return placement;
    }
    const bool resolutionKnown = inputs.imageDpiX >= 1 && inputs.imageDpiY >= 1 &&
                                 inputs.printerDpiX >= 1 && inputs.printerDpiY >= 1;
    placement.resolutionUnknown = inputs.ownScale && !resolutionKnown;
    // Falls back to fitting whenever own scale cannot be computed, so a zero DPI never reaches the
    // divisions.
    placement.scaled = !inputs.ownScale || !resolutionKnown;
    const cv::Size size = placement.scaled ? FittedSize(inputs) : OwnScaleSize(inputs);
    // At own scale, a picture larger than the printable area gets negative offsets and overflows
    // evenly on both sides.
    placement.target =
        cv::Rect((inputs.printable.width - size.width) / 2,
                 (inputs.printable.height - size.height) / 2, size.width, size.height);
    return placement;
}

}  // namespace lumigrab
