#include "imaging/TextRenderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace lumigrab {
namespace {

constexpr double kMaxTextBitmapBytes = 256.0 * 1024 * 1024;

// Decodes UTF-8; malformed bytes become U+FFFD so the rest of the text is still drawn.
std::vector<char32_t> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
        char32_t code = length == 1   ? lead
                        : length == 2 ? lead & 0x1F
                        : length == 3 ? lead & 0x0F
                                      : lead & 0x07;
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(code);
        i += length;
    }
    return out;
}

// One drawn glyph: its coverage bitmap and where it lies relative to the pen start and
// baseline.
struct PlacedGlyph {
    cv::Mat coverage;  // CV_8UC1
    int left = 0;      // ink left edge, from the pen start
    int top = 0;       // ink top edge, from the baseline (negative above it)
};

struct Line {
    std::vector<PlacedGlyph> glyphs;
    int advance = 0;  // total pen advance
    int ascent = 0;   // baseline row within the cell
};

// fontconfig's sorted fonts per family and the FreeType faces opened from them, kept for the
// life of the process. All use goes through Render, under the mutex.
class FontCache {
public:
    FontCache() { initialised_ = FT_Init_FreeType(&library_) == 0; }

    ~FontCache() {
        for (auto& [key, face] : faces_)
            FT_Done_Face(face);
        for (auto& [family, fonts] : sortedFonts_)
            FcFontSetDestroy(fonts);
        if (initialised_)
            FT_Done_FreeType(library_);
    }

    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    Line Layout(const std::vector<char32_t>& text, int cellHeight, const std::string& family) {
        std::lock_guard lock(mutex_);
        Line line;
        FcFontSet* fonts = initialised_ ? SortedFonts(family) : nullptr;
        if (fonts == nullptr)
            return line;
        bool haveAscent = false;
        for (const char32_t code : text) {
            if (code < 0x20 || code == 0x7F)
                continue;  // control characters draw nothing
            FT_Face face = FaceFor(fonts, code, cellHeight);
            if (face == nullptr)
                continue;
            if (!haveAscent) {
                // The first face drawing a character sets the baseline of the cell (the
                // requested family for Latin text).
                line.ascent = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
                haveAscent = true;
            }
            if (FT_Load_Char(face, code, FT_LOAD_DEFAULT) != 0 ||
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
                continue;
            }
            const FT_GlyphSlot slot = face->glyph;
            PlacedGlyph glyph;
            glyph.left = line.advance + slot->bitmap_left;
            glyph.top = -slot->bitmap_top;
            if (slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
                const cv::Mat view(static_cast<int>(slot->bitmap.rows),
                                   static_cast<int>(slot->bitmap.width), CV_8UC1,
                                   slot->bitmap.buffer, static_cast<size_t>(slot->bitmap.pitch));
                glyph.coverage = view.clone();
                line.glyphs.push_back(std::move(glyph));
            }
            line.advance += static_cast<int>((slot->advance.x + 32) >> 6);
        }
        return line;
    }

private:
    FcFontSet* SortedFonts(const std::string& family) {
        if (const auto found = sortedFonts_.find(family); found != sortedFonts_.end()) {
            return found->second;
        }
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        // Chinese first among the fallbacks: custom texts are mostly simplified Chinese.
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet* fonts = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
        FcPatternDestroy(pattern);
        sortedFonts_[family] = fonts;
        return fonts;
    }

    // The first sorted font that has the character, opened and sized to the cell height.
    FT_Face FaceFor(FcFontSet* fonts, char32_t code, int cellHeight) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcPattern* font = fonts->fonts[i];
            FcCharSet* charset = nullptr;
            FcBool scalable = FcFalse;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
                !FcCharSetHasChar(charset, code) ||
                FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) {
                continue;
            }
            FT_Face face = OpenFace(font);
            if (face == nullptr || FT_Get_Char_Index(face, code) == 0)
                continue;
            // Like a Windows font of positive height: ascender plus descender fill the cell.
            FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_REAL_DIM, 0,
                                       static_cast<FT_Long>(cellHeight) * 64, 0, 0};
            if (FT_Request_Size(face, &request) != 0)
                continue;
            return face;
        }
        return nullptr;
    }

    FT_Face OpenFace(FcPattern* font) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            return nullptr;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        const auto key = std::make_pair(std::string(reinterpret_cast<const char*>(file)), index);
        if (const auto found = faces_.find(key); found != faces_.end())
            return found->second;
        FT_Face face = nullptr;
        if (FT_New_Face(library_, key.first.c_str(), index, &face) != 0)
            face = nullptr;
        faces_[key] = face;
        return face;
    }

    std::mutex mutex_;
    FT_Library library_ = nullptr;
    bool initialised_ = false;
    std::map<std::string, FcFontSet*> sortedFonts_;
    std::map<std::pair<std::string, int>, FT_Face> faces_;
};

FontCache& Fonts() {
    static FontCache cache;
    return cache;
}

}  // namespace

TextBitmap RenderText(std::string_view utf8, int cellHeight, const cv::Vec3b& textBgr,
                      const cv::Vec3b& backgroundBgr, const std::string& family) {
    if (utf8.empty() || cellHeight <= 0)
        return {};
    const std::vector<char32_t> text = DecodeUtf8(utf8);
    // A character's glyph takes about a cell squared; a text whose bitmap would pass the limit
    // (a height typed far beyond any page) is refused rather than exhausting memory.
    const double estimatedBytes = 3.0 * cellHeight * cellHeight * static_cast<double>(text.size());
    if (estimatedBytes > kMaxTextBitmapBytes)
        return {};
    const Line line = Fonts().Layout(text, cellHeight, family);
    if (line.advance <= 0 && line.glyphs.empty())
        return {};

    // The cell (pen advance x cell height), grown to every glyph's ink.
    int left = 0, right = line.advance, top = 0, bottom = cellHeight;
    for (const PlacedGlyph& glyph : line.glyphs) {
        left = std::min(left, glyph.left);
        right = std::max(right, glyph.left + glyph.coverage.cols);
        top = std::min(top, line.ascent + glyph.top);
        bottom = std::max(bottom, line.ascent + glyph.top + glyph.coverage.rows);
    }
    TextBitmap bitmap;
    bitmap.bgr = cv::Mat(bottom - top, right - left, CV_8UC3, cv::Scalar(backgroundBgr));
    bitmap.baseline = line.ascent - top;
    for (const PlacedGlyph& glyph : line.glyphs) {
        const int x0 = glyph.left - left;
        const int y0 = bitmap.baseline + glyph.top;
        for (int r = 0; r < glyph.coverage.rows; ++r) {
            const uchar* coverage = glyph.coverage.ptr<uchar>(r);
            auto* pixels = bitmap.bgr.ptr<cv::Vec3b>(y0 + r) + x0;
            for (int c = 0; c < glyph.coverage.cols; ++c) {
                const int a = coverage[c];
                if (a == 0)
                    continue;
                for (int k = 0; k < 3; ++k) {
                    pixels[c][k] =
                        static_cast<uchar>((textBgr[k] * a + pixels[c][k] * (255 - a) + 127) / 255);
                }
            }
        }
    }
    return bitmap;
}

}  // namespace lumigrab
