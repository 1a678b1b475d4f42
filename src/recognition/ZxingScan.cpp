#include "recognition/ZxingScan.h"

#include "recognition/GrayPlane.h"

// Results give their text as UTF-8 (std::string) rather than UTF-16.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace lumigrab {
namespace {

// Pictures up to this many pixels are also scanned at twice their size.
constexpr double kSmallPicturePixels = 1.0e6;
// Large pictures are halved until their shorter side would fall below this.
constexpr int kShortestHalvedSide = 480;

constexpr ZXing::BarcodeFormats kZbarSymbologies =
    ZXing::BarcodeFormat::LinearCodes | ZXing::BarcodeFormat::PDF417 |
    ZXing::BarcodeFormat::QRCode;

const char* ZbarTypeName(ZXing::BarcodeFormat format) {
    using ZXing::BarcodeFormat;
    switch (format) {
        case BarcodeFormat::EAN8:
            return "EAN-8";
        case BarcodeFormat::EAN13:
        case BarcodeFormat::UPCA:  // ZBar's default reports UPC-A as EAN-13
            return "EAN-13";
        case BarcodeFormat::UPCE:
            return "UPC-E";
        case BarcodeFormat::ITF:
            return "I2/5";
        case BarcodeFormat::Codabar:
            return "Codabar";
        case BarcodeFormat::Code39:
            return "CODE-39";
        case BarcodeFormat::Code93:
            return "CODE-93";
        case BarcodeFormat::Code128:
            return "CODE-128";
        case BarcodeFormat::DataBar:
            return "DataBar";
        case BarcodeFormat::DataBarExpanded:
            return "DataBar-Exp";
        case BarcodeFormat::PDF417:
            return "PDF417";
        case BarcodeFormat::QRCode:
            return "QR-Code";
        default:
            return "UNKNOWN";
    }
}

// The data as ZBar would deliver it: 2-D codes as UTF-8 text, linear codes as their bytes.
std::string ZbarData(const ZXing::Result& result) {
    using ZXing::BarcodeFormat;
    const BarcodeFormat format = result.format();
    if (format == BarcodeFormat::QRCode || format == BarcodeFormat::PDF417)
        return result.text();
    const ZXing::ByteArray& bytes = result.bytes();
    std::string data(bytes.begin(), bytes.end());
    if (format == BarcodeFormat::UPCA)
        data.insert(0, 1, '0');
    return data;
}

bool Scan(const cv::Mat& gray, BarcodeList& list) {
    ZXing::DecodeHints hints;
    hints.setFormats(kZbarSymbologies);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    // The library's own downscaling is off: merging its results across scales fails an
    // internal assertion (and aborts) on some pictures; the scales are chosen here instead.
    hints.setTryDownscale(false);
    const ZXing::ImageView view(gray.data, gray.cols, gray.rows, ZXing::ImageFormat::Lum,
                                static_cast<int>(gray.step[0]));
    bool found = false;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        list.push_back(ZbarTypeName(result.format()));
        list.push_back(ZbarData(result));
        found = true;
    }
    return found;
}

}  // namespace

void ScanBarcodesWithZxing(const cv::Mat& image, BarcodeList& list) {
    cv::Mat gray = GrayPlane(image);
    if (gray.empty() || Scan(gray, list))
        return;
    if (static_cast<double>(gray.total()) <= kSmallPicturePixels) {
        cv::resize(gray, gray, cv::Size(), 2.0, 2.0, cv::INTER_CUBIC);
        Scan(gray, list);
        return;
    }
    while (std::min(gray.cols, gray.rows) / 2 >= kShortestHalvedSide) {
        cv::resize(gray, gray, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
        if (Scan(gray, list))
            return;
    }
}

}  // namespace lumigrab
