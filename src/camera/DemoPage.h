// The printed page the virtual document camera lays on its plate, drawn upright: a title in
// English and Chinese, paragraphs of both, a CODE-128 barcode with its text and a QR code.
// The page number picks the text; the seed goes into the codes.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <string>

namespace lumigrab {

// A page of pageSize (portrait) on slightly warm paper. Empty when the size is not positive.
cv::Mat DrawDemoPage(std::uint64_t seed, int page, cv::Size pageSize);

// What the page's codes hold, so callers can check a reader against them.
std::string DemoPageBarcodeText(std::uint64_t seed, int page);
std::string DemoPageQrText(std::uint64_t seed, int page);

}  // namespace lumigrab
