// Barcode pictures for the recognition tests: codes drawn by libzint, laid on a page that
// looks as a document camera sees it (light falling off across the page, sensor noise, a
// slightly soft lens).
#pragma once

#include <opencv2/core.hpp>

#include <string_view>
#include <vector>

namespace lumigrab::testing {

enum class Symbology { Ean13, Code128, Qr, UpcA };

// The code black on white with a quiet zone, `module` pixels per module (bar width unit);
// empty when the data cannot be encoded.
cv::Mat DrawCode(Symbology symbology, std::string_view data, int module = 3);

struct PlacedCode {
    cv::Mat code;  // one channel, from DrawCode
    cv::Point at;  // top-left corner on the page
};

// A three-channel (BGR) page of `size` with the codes printed on it, lit unevenly and with
// noise drawn from `seed`. Codes that do not fit are cut at the page edge.
cv::Mat CameraPage(cv::Size size, const std::vector<PlacedCode>& codes, unsigned seed = 1);

}  // namespace lumigrab::testing
