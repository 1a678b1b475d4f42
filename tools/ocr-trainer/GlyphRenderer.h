// Glyphs of one font face drawn by FreeType as 8-bit coverage bitmaps.
//
// Thread rule: one thread per object (a FreeType library per renderer).
#pragma once

#include <opencv2/core.hpp>

#include <memory>
#include <string>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace lumigrab::trainer {

struct FontFace {
    std::string path;
    int index = 0;      // face within a collection
    bool latin = true;  // false: its ASCII glyphs are not fit to learn from
};

class GlyphRenderer {
public:
    // Opened() false when the font cannot be loaded.
    explicit GlyphRenderer(const FontFace& face);
    ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    bool Opened() const { return face_ != nullptr; }
    bool HasGlyph(char32_t code) const;
    // Coverage (0 paper .. 255 ink) of the glyph at the pixel size; `top` is the bitmap's top
    // above the baseline and `left` its offset from the pen, `advance` the pen step. Empty for
    // a missing glyph or one without ink (a space).
    struct Glyph {
        cv::Mat coverage;
        int left = 0, top = 0, advance = 0;
    };
    Glyph Render(char32_t code, int pixelSize);
    // Ascender of the face at the pixel size.
    int Ascender(int pixelSize);

private:
    FT_LibraryRec_* library_ = nullptr;
    FT_FaceRec_* face_ = nullptr;
};

}  // namespace lumigrab::trainer
