#include "recognition/ZxingScan.h"

#include "recognition/GrayPlane.h"

#include <ZXing/ReadBarcode.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace lumigrab {
namespace {

// Pictures up to this many pixels are also scanned at twice their size.
constexpr double kSmallPicturePixels = 1.0e6;
// Large pictures are halved until their shorter side would fall below this.
constexpr int kShortestHalvedSide = 480;

// Linear codes only: there ZXing-cpp reads blurred and low-resolution photos that ZBar
// misses, while ZBar finds QR codes as well. ZXing's QR search also tries every triple of
// finder patterns, which takes minutes on a page full of small QR codes.
constexpr ZXing::BarcodeFormats kLinearSymbologies = ZXing::BarcodeFormat::LinearCodes;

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
        default:
            return "UNKNOWN";
    }
}

// The data as ZBar delivers it: the code's bytes, a UPC-A code with the leading 0 of its
// EAN-13 form.
std::string ZbarData(const ZXing::Result& result) {
    const ZXing::ByteArray& bytes = result.bytes();
    std::string data(bytes.begin(), bytes.end());
    if (result.format() == ZXing::BarcodeFormat::UPCA)
        data.insert(0, 1, '0');
    return data;
}

bool Scan(const cv::Mat& gray, BarcodeList& list) {
    ZXing::DecodeHints hints;
    hints.setFormats(kLinearSymbologies);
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
