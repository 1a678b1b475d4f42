#include "recognition/ZbarScan.h"

#include "recognition/GrayPlane.h"

#include <zbar.h>

#include <cstdio>
#include <memory>

namespace lumigrab {
namespace {

struct ScannerDeleter {
    void operator()(zbar::zbar_image_scanner_t* scanner) const {
        zbar::zbar_image_scanner_destroy(scanner);
    }
};
struct ImageDeleter {
    void operator()(zbar::zbar_image_t* image) const { zbar::zbar_image_destroy(image); }
};

// The type text: the symbology name immediately followed by the add-on name.
std::string TypeText(const zbar::zbar_symbol_t* symbol) {
    const zbar::zbar_symbol_type_t type = zbar::zbar_symbol_get_type(symbol);
    std::string text = zbar::zbar_get_symbol_name(type);
    text += zbar::zbar_get_addon_name(type);
    return text;
}

}  // namespace

bool ScanBarcodes(const cv::Mat& image, BarcodeList& list) {
    const std::unique_ptr<zbar::zbar_image_scanner_t, ScannerDeleter> scanner(
        zbar::zbar_image_scanner_create());
    const std::unique_ptr<zbar::zbar_image_t, ImageDeleter> header(zbar::zbar_image_create());
    if (!scanner || !header) {
        std::fprintf(stderr, "%s", "zbar: the image scanner cannot be created\n");
        return false;
    }
    const cv::Mat gray = GrayPlane(image);
    if (gray.empty())
        return true;

    zbar::zbar_image_set_format(header.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(header.get(), static_cast<unsigned>(gray.step[0]),
                              static_cast<unsigned>(gray.rows));
    // The header does not own the pixels: no clean-up handler.
    zbar::zbar_image_set_data(header.get(), gray.data, gray.step[0] * gray.rows, nullptr);
    zbar::zbar_scan_image(scanner.get(), header.get());

    for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(header.get());
         symbol != nullptr; symbol = zbar::zbar_symbol_next(symbol)) {
        if (zbar::zbar_symbol_get_type(symbol) == zbar::ZBAR_PARTIAL)
            continue;
        list.push_back(TypeText(symbol));
        list.emplace_back(zbar::zbar_symbol_get_data(symbol),
                          zbar::zbar_symbol_get_data_length(symbol));
    }
    return true;
}

}  // namespace lumigrab
