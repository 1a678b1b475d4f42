/*
 * Turns the capture settings into watermark state and renders the text on a key-grey bitmap at
 * each draw. The bitmap is placed at one of five anchors and blended into the page.
 * PrepareWatermark must run before DrawWatermark, which widens a one-channel page to three
 * channels for the blend and converts the result back.
 */
#include "imaging/Watermark.h"

#include "imaging/PageImage.h"
#include "imaging/TextRenderer.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace lumigrab {

cv::Vec3b ColourFromColorRef(unsigned int colorRef) {
    // 0x00BBGGRR puts blue in the high byte, so 0x000000FF (red) gives the pixel (0, 0, 255).
    return cv::Vec3b(static_cast<uchar>((colorRef >> 16) & 0xFF),
                     static_cast<uchar>((colorRef >> 8) & 0xFF),
                     static_cast<uchar>(colorRef & 0xFF));
}

cv::Mat RenderWatermarkText(const std::string& utf8, int size, const cv::Vec3b& textBgr) {
    return RenderText(utf8, size, textBgr, kWatermarkKeyGrey).bgr;
}

cv::Point WatermarkOrigin(const cv::Size& pageSize, const cv::Size& textSize, int position) {
    const int right = pageSize.width - textSize.width;
    const int bottom = pageSize.height - textSize.height;
    switch (static_cast<WatermarkPosition>(position)) {
        case WatermarkPosition::TopLeft:
            return {0, 0};
        case WatermarkPosition::TopRight:
            return {right, 0};
        case WatermarkPosition::BottomLeft:
            return {0, bottom};
        case WatermarkPosition::BottomRight:
            return {right, bottom};
        case WatermarkPosition::Centre:
            break;
    }
    // Centre, and any value outside the enum, halves the free space with truncation toward zero: a
    // 100-wide page with a 105-wide text gives right = -5 and x = -2.
    return {right / 2, bottom / 2};
}

void BlendWatermark(cv::Mat& page, const cv::Mat& text, cv::Point origin, int transparency) {
    if (page.empty() || page.type() != CV_8UC3 || text.empty() || text.type() != CV_8UC3)
        return;
    const double t = transparency / 100.0;
    // Intersecting with the page keeps both loops inside both bitmaps. `ink` is offset by
    // -origin.x so that it can be indexed with page columns.
    const cv::Rect onPage = cv::Rect(origin, text.size()) & cv::Rect(0, 0, page.cols, page.rows);
    for (int y = onPage.y; y < onPage.br().y; ++y) {
        const auto* ink = text.ptr<cv::Vec3b>(y - origin.y) - origin.x;
        auto* pixels = page.ptr<cv::Vec3b>(y);
        for (int x = onPage.x; x < onPage.br().x; ++x) {
            if (ink[x] == kWatermarkKeyGrey)
                continue;
            for (int k = 0; k < 3; ++k) {
                // With transparency 25, t = 0.25, so text 0 over page 200 gives 0 x 0.75 + 200 x
                // 0.25 = 50.
                pixels[x][k] = static_cast<uchar>(ink[x][k] * (1 - t) + pixels[x][k] * t);
            }
        }
    }
}

bool Watermark::PrepareWatermark(const std::string& text, int length, int transparency,
                                 int position, int size, unsigned int colorRef) {
    text_.clear();
    // A negative length succeeds with the text cleared, so the next DrawWatermark draws nothing.
    if (length < 0)
        return true;
    // On failure the text stays cleared, while the earlier position, colour, transparency and size
    // are kept.
    if (position < 0 || position > 4 || transparency < 0 || transparency > 100 || length != 0 ||
        size <= 0) {
        return false;
    }
    text_ = text;
    position_ = position;
    colour_ = ColourFromColorRef(colorRef);
    transparency_ = transparency;
    size_ = size;
    return true;
}

void Watermark::DrawWatermark(cv::Mat& image) const {
    if (text_.empty() || !IsPageImage(image))
        return;
    const cv::Mat text = RenderWatermarkText(text_, size_, colour_);
    if (text.empty())
        return;
    cv::Mat work;
    if (image.channels() == 3) {
        work = image;
    } else {
        cv::merge(std::vector<cv::Mat>{image, image, image}, work);
    }
    BlendWatermark(work, text, WatermarkOrigin(work.size(), text.size(), position_), transparency_);
    if (image.channels() == 1)
        cv::cvtColor(work, image, cv::COLOR_RGB2GRAY);
}

}  // namespace lumigrab
