/*
 * Scales a character image to a kSide-by-kSide square: it finds the bounding box of the nonzero
 * pixels, grows the shorter side of that box into a square centred on the ink, and resizes the
 * square bilinearly into the result before evening out the ink brightness. CreateNormalizer picks
 * this normalizer or one of the two moment normalizers by a case-insensitive name prefix.
 */
#include "recognition/ImageNormalizer.h"

#include "recognition/InkBrightness.h"
#include "recognition/MomentNormalizers.h"
#include "recognition/OcrNames.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace lumigrab::ocr {

namespace {

struct InkBox {
    int x0, y0, x1, y1;
};

InkBox FindInkBox(const TplMatrix& image) {
    // The box starts inverted (x0 at Cols, x1 at -1), so the first ink pixel sets every edge; x1
    // still at -1 afterwards means no pixel was nonzero.
    InkBox box{image.Cols(), image.Rows(), -1, -1};
    const std::uint8_t* pixels = image.U8();
    for (int y = 0; y < image.Rows(); ++y) {
        for (int x = 0; x < image.Cols(); ++x) {
            if (pixels[static_cast<std::size_t>(y) * image.Cols() + x] == 0)
                continue;
            box.x0 = std::min(box.x0, x);
            box.x1 = std::max(box.x1, x);
            box.y0 = std::min(box.y0, y);
            box.y1 = std::max(box.y1, y);
        }
    }
    return box;
}

}  // namespace

TplMatrix CLinearNormalizerImp::Normalize(const TplMatrix& image) const {
    TplMatrix result(kTplUInt8, kSide, kSide);
    const InkBox ink = FindInkBox(image);
    // Without ink the freshly constructed result is returned without any resizing.
    if (ink.x1 < 0)
        return result;
    const int w = ink.x1 - ink.x0 + 1;
    const int h = ink.y1 - ink.y0 + 1;
    int left = ink.x0;
    int top = ink.y0;
    const int side = std::max(w, h);
    if (h > w)
        left = static_cast<int>((ink.x0 + ink.x1 + 1) / 2.0 - h / 2.0);
    else if (w > h)
        top = static_cast<int>((ink.y0 + ink.y1 + 1) / 2.0 - w / 2.0);

    // The square, with zeros where it reaches past the image.
    cv::Mat square = cv::Mat::zeros(side, side, CV_8UC1);
    const cv::Mat source(image.Rows(), image.Cols(), CV_8UC1,
                         const_cast<std::uint8_t*>(image.U8()));
    // The square may reach past the image, even to a negative left; only its overlap with the
    // image is copied, shifted by wanted.tl() into square coordinates.
    const cv::Rect wanted(left, top, side, side);
    const cv::Rect inside = wanted & cv::Rect(0, 0, image.Cols(), image.Rows());
    source(inside).copyTo(square(inside - wanted.tl()));

    // resized wraps result's buffer, so cv::resize writes straight into result.
    cv::Mat resized(kSide, kSide, CV_8UC1, result.U8());
    cv::resize(square, resized, resized.size(), 0, 0, cv::INTER_LINEAR);
    NormalizeInkBrightness(resized);
    return result;
}

std::unique_ptr<CImageNormalizer> CreateNormalizer(std::string_view name) {
    // Names are matched by prefix without regard to case; an unknown name gives nullptr.
    if (StartsWithNoCase(name, "LN"))
        return std::make_unique<CLinearNormalizerImp>();
    if (StartsWithNoCase(name, "BI"))
        return std::make_unique<CBiMomentNormalizerImp>();
    if (StartsWithNoCase(name, "B2"))
        return std::make_unique<CB2MomentNormalizerImp>();
    return nullptr;
}

}  // namespace lumigrab::ocr
