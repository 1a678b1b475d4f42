// Reads every barcode and QR code in a picture with ZBar, as the recognition stage does.
#pragma once

#include <zbar.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

namespace lumigrab::test {

struct ReadCode {
    std::string type;
    std::string text;
};

// ZBar is given an 8-bit grey copy, since the Y800 format it is told to read has one byte per
// pixel; ZBAR_NONE with ZBAR_CFG_ENABLE switches on every symbology.
inline std::vector<ReadCode> ReadCodes(const cv::Mat& bgr) {
    cv::Mat gray;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::Image image(gray.cols, gray.rows, "Y800", gray.data,
                      static_cast<unsigned long>(gray.total()));
    scanner.scan(image);
    std::vector<ReadCode> codes;
    for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol) {
        codes.push_back({symbol->get_type_name(), symbol->get_data()});
    }
    // Takes gray's pixels back out of the ZBar image before gray goes out of scope.
    image.set_data(nullptr, 0);
    return codes;
}

// Both the type name and the text must match exactly.
inline bool Contains(const std::vector<ReadCode>& codes, const std::string& type,
                     const std::string& text) {
    for (const ReadCode& code : codes) {
        if (code.type == type && code.text == text)
            return true;
    }
    return false;
}

}  // namespace lumigrab::test
