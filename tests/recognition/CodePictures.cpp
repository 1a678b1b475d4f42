/*
 * Makes barcode pictures for the recognition tests. DrawCode has zint encode the data into an RGB
 * bitmap, turns it grey and pads it with a white quiet zone. CameraPage multiplies a lighting ramp
 * by the codes' ink, blurs the result, adds seeded noise and splits it into BGR channels.
 */
#include "recognition/CodePictures.h"

#include <zint.h>
#include <opencv2/imgproc.hpp>

#include <memory>

namespace lumigrab::testing {
namespace {

// Lets unique_ptr free the zint symbol on every return, including the failed encode.
struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

int ZintSymbology(Symbology symbology) {
    switch (symbology) {
        case Symbology::Ean13:
            return BARCODE_EANX;
        case Symbology::Code128:
            return BARCODE_CODE128;
        case Symbology::Qr:
            return BARCODE_QRCODE;
        case Symbology::UpcA:
            return BARCODE_UPCA;
    }
    // Reached only for a value outside the enumerators, which falls back to Code128.
    return BARCODE_CODE128;
}

}  // namespace

cv::Mat DrawCode(Symbology symbology, std::string_view data, int module) {
    const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    symbol->symbology = ZintSymbology(symbology);
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = 0;
    // Raster output draws one module as two pixels at scale 1.
    symbol->scale = static_cast<float>(module) / 2.0f;
    // Warnings below ZINT_ERROR still draw a picture; errors give an empty Mat.
    if (ZBarcode_Encode_and_Buffer(symbol.get(),
                                   reinterpret_cast<const unsigned char*>(data.data()),
                                   static_cast<int>(data.size()), 0) >= ZINT_ERROR) {
        return {};
    }
    // Wraps zint's bitmap without copying it. cvtColor writes gray into its own buffer, so the
    // result outlives the symbol.
    const cv::Mat rgb(symbol->bitmap_height, symbol->bitmap_width, CV_8UC3, symbol->bitmap);
    cv::Mat gray;
    cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
    // The quiet zone is ten modules wide: 30 pixels a side at the default module of 3.
    const int quiet = 10 * module;
    cv::copyMakeBorder(gray, gray, quiet, quiet, quiet, quiet, cv::BORDER_CONSTANT,
                       cv::Scalar(255));
    return gray;
}

cv::Mat CameraPage(cv::Size size, const std::vector<PlacedCode>& codes, unsigned seed) {
    // Paper brightness falls from 245 at the top left to 150 at the bottom right.
    cv::Mat light(size, CV_32F);
    for (int y = 0; y < size.height; ++y) {
        float* row = light.ptr<float>(y);
        for (int x = 0; x < size.width; ++x) {
            const float along = (static_cast<float>(x) / static_cast<float>(size.width) +
                                 static_cast<float>(y) / static_cast<float>(size.height)) /
                                2.0f;
            row[x] = 245.0f - 95.0f * along;
        }
    }
    // Ink reflects a sixth of the light that paper does.
    cv::Mat reflectance(size, CV_32F, cv::Scalar(1.0f));
    for (const PlacedCode& placed : codes) {
        // Codes are clipped to the page, and a later code overwrites an earlier one where they
        // overlap.
        const cv::Rect area = cv::Rect(placed.at, placed.code.size()) & cv::Rect({}, size);
        if (area.empty())
            continue;
        cv::Mat ink;
        placed.code(cv::Rect(area.tl() - placed.at, area.size()))
            .convertTo(ink, CV_32F, (1.0 - 1.0 / 6.0) / 255.0, 1.0 / 6.0);
        ink.copyTo(reflectance(area));
    }
    cv::Mat page = light.mul(reflectance);
    cv::GaussianBlur(page, page, cv::Size(3, 3), 0.8);
    cv::Mat noise(size, CV_32F);
    cv::RNG random(seed);
    // The same seed gives the same noise, so a page repeats between runs.
    random.fill(noise, cv::RNG::NORMAL, 0.0, 5.0);
    page += noise;
    cv::Mat gray;
    // convertTo saturates, so noise that pushes a value past 0 or 255 is clipped.
    page.convertTo(gray, CV_8U);
    // Slightly warm paper: blue a little darker than red.
    cv::Mat bgr;
    // The subtraction saturates at 0.
    cv::merge(std::vector<cv::Mat>{gray - 12, gray - 4, gray}, bgr);
    return bgr;
}

}  // namespace lumigrab::testing
