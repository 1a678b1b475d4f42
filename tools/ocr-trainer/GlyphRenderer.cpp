/*
 * Wraps one FreeType library and one face per object, both released in the destructor. A failed
 * load leaves the face null, and every method then reports no glyph or falls back to the pixel
 * size. Render and Ascender each set the pixel size before use, so calls at different sizes may be
 * interleaved.
 */
#include "GlyphRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace lumigrab::trainer {

GlyphRenderer::GlyphRenderer(const FontFace& face) {
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        return;
    }
    if (FT_New_Face(library_, face.path.c_str(), face.index, &face_) != 0)
        face_ = nullptr;
}

GlyphRenderer::~GlyphRenderer() {
    if (face_ != nullptr)
        FT_Done_Face(face_);
    if (library_ != nullptr)
        FT_Done_FreeType(library_);
}

bool GlyphRenderer::HasGlyph(char32_t code) const {
    return face_ != nullptr && FT_Get_Char_Index(face_, code) != 0;
}

GlyphRenderer::Glyph GlyphRenderer::Render(char32_t code, int pixelSize) {
    Glyph glyph;
    if (!HasGlyph(code) || FT_Set_Pixel_Sizes(face_, 0, pixelSize) != 0)
        return glyph;
    if (FT_Load_Char(face_, code, FT_LOAD_RENDER) != 0)
        return glyph;
    const FT_GlyphSlot slot = face_->glyph;
    // FreeType metrics are 26.6 fixed point; shifting by 6 keeps whole pixels, so 1280 becomes 20.
    glyph.advance = static_cast<int>(slot->advance.x >> 6);
    const FT_Bitmap& bitmap = slot->bitmap;
    // Only 8-bit gray bitmaps are copied. An empty or differently packed bitmap leaves the
    // coverage empty but keeps the advance.
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return glyph;
    glyph.coverage.create(static_cast<int>(bitmap.rows), static_cast<int>(bitmap.width), CV_8UC1);
    for (int r = 0; r < glyph.coverage.rows; ++r) {
        // Each row is addressed through the pitch, which may exceed the width, and only width
        // bytes of it are copied.
        const unsigned char* source = bitmap.buffer + static_cast<long>(r) * bitmap.pitch;
        std::copy(source, source + glyph.coverage.cols, glyph.coverage.ptr<unsigned char>(r));
    }
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    return glyph;
}

int GlyphRenderer::Ascender(int pixelSize) {
    if (face_ == nullptr || FT_Set_Pixel_Sizes(face_, 0, pixelSize) != 0)
        return pixelSize;
    return static_cast<int>(face_->size->metrics.ascender >> 6);
}

}  // namespace lumigrab::trainer
