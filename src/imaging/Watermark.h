// Text watermarks (capture date and time, a custom text, or both) stamped into saved pages.
//
// The text is rendered on a bitmap filled with a key grey; every pixel that differs from the
// key grey, anti-aliased edges included, is blended into the page with the transparency.
// The watermark text itself comes from the settings record (SystemSettings::WatermarkText).
//
// Thread rule: a Watermark object is thread-bound (its state is set by PrepareWatermark and
// read by the next DrawWatermark); the free functions are reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <string>

namespace lumigrab {

// The colour that fills the background of the text bitmap; pixels of exactly this colour are
// transparent, so text drawn in it is invisible.
inline const cv::Vec3b kWatermarkKeyGrey{168, 168, 168};

// The `Position` setting.
enum class WatermarkPosition {
    TopLeft = 0,
    TopRight = 1,
    BottomLeft = 2,
    BottomRight = 3,
    Centre = 4
};

// A platform colour value 0x00BBGGRR as a BGR pixel.
cv::Vec3b ColourFromColorRef(unsigned int colorRef);

// The text bitmap: the text in `textBgr` over the key grey, `size` pixels high. Empty when
// there is nothing to draw (see RenderText).
cv::Mat RenderWatermarkText(const std::string& utf8, int size, const cv::Vec3b& textBgr);

// Top-left corner of a text of `textSize` on a page of `pageSize` at `position` (0 to 4); it
// may be negative when the text is larger than the page.
cv::Point WatermarkOrigin(const cv::Size& pageSize, const cv::Size& textSize, int position);

// Blends every non-key-grey pixel of `text` (CV_8UC3) into the three-channel `page` at
// `origin`: channel = (int)(text x (1 - t) + page x t) with t = transparency / 100. Parts of
// the text outside the page are skipped.
void BlendWatermark(cv::Mat& page, const cv::Mat& text, cv::Point origin, int transparency);

// The watermark state of one capture.
class Watermark {
public:
    // Stores the state for the next DrawWatermark. `length` must be 0 (a negative length, like
    // a missing text, leaves the text empty and succeeds). False, with the text cleared, when
    // `position` is outside 0..4, `transparency` outside 0..100, `length` not 0 or `size` 0 or
    // less. `colorRef` is a 0x00BBGGRR value.
    bool PrepareWatermark(const std::string& text, int length, int transparency, int position,
                          int size, unsigned int colorRef);

    // Stamps the prepared text into `image` in place: 8-bit three-channel pages directly,
    // one-channel pages through a three-channel copy converted back to gray. Nothing happens
    // with an empty text, an empty image or an unsupported type.
    void DrawWatermark(cv::Mat& image) const;

    const std::string& Text() const { return text_; }

private:
    cv::Vec3b colour_{0, 0, 255};
    std::string text_;
    int position_ = 4;
    int transparency_ = 50;
    int size_ = 256;
};

}  // namespace lumigrab
