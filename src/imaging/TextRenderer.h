// Draws a line of UTF-8 text with FreeType, choosing faces through fontconfig.
//
// The requested family (for the watermark "Arial", which fontconfig resolves to its metric
// twin Liberation Sans) draws what it covers; every other character falls back, one by one, to
// the first font of fontconfig's sorted list whose charset holds it (CJK fonts for Chinese),
// so every character typed is drawn. Faces are scaled like a Windows font of the same height:
// ascender plus descender equal the requested cell height.
//
// Thread rule: thread-safe; faces are cached for the life of the process behind one mutex.
#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <string_view>

namespace lumigrab {

struct TextBitmap {
    cv::Mat bgr;       // CV_8UC3, text anti-aliased over the background colour
    int baseline = 0;  // row of the baseline within `bgr`
};

// Renders `utf8` at a cell height of `cellHeight` pixels in `textBgr` over `backgroundBgr`.
// The bitmap is as wide as the pen advance and as high as the cell, grown where a glyph's ink
// reaches beyond them, so no glyph is clipped. Empty text, a height of 0 or less, text without
// any drawable character, or a text so large that its bitmap would need more than 256 MB
// gives an empty bitmap.
TextBitmap RenderText(std::string_view utf8, int cellHeight, const cv::Vec3b& textBgr,
                      const cv::Vec3b& backgroundBgr, const std::string& family = "Arial");

}  // namespace lumigrab
