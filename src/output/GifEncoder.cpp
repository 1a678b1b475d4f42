#include "output/GifEncoder.h"

#include <gif_lib.h>
#include <libimagequant.h>

#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace lumigrab {
namespace {

constexpr int kMaxSide = 65535;
constexpr int kPaletteSize = 256;

// An image of palette indices with its palette, ready for the GIF encoder.
struct IndexedImage {
    cv::Mat indices;  // CV_8UC1
    std::vector<GifColorType> palette;
};

IndexedImage IndexGrey(const cv::Mat& grey) {
    IndexedImage indexed{grey, std::vector<GifColorType>(kPaletteSize)};
    for (int i = 0; i < kPaletteSize; ++i) {
        const auto level = static_cast<GifByteType>(i);
        indexed.palette[i] = GifColorType{level, level, level};
    }
    return indexed;
}

struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};
template <typename T>
using LiqPtr = std::unique_ptr<T, LiqDeleter>;

bool QuantiseColour(const cv::Mat& bgr, IndexedImage& indexed, std::string& error) {
    cv::Mat rgba;
    cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    LiqPtr<liq_attr> attr(liq_attr_create());
    liq_set_max_colors(attr.get(), kPaletteSize);
    LiqPtr<liq_image> image(liq_image_create_rgba(attr.get(), rgba.data, rgba.cols, rgba.rows, 0));
    liq_result* raw = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK) {
        error = "colour quantisation failed";
        return false;
    }
    LiqPtr<liq_result> result(raw);
    liq_set_dithering_level(result.get(), 1.0f);
    indexed.indices.create(bgr.rows, bgr.cols, CV_8UC1);
    if (liq_write_remapped_image(result.get(), image.get(), indexed.indices.data,
                                 indexed.indices.total()) != LIQ_OK) {
        error = "colour quantisation failed";
        return false;
    }
    const liq_palette* palette = liq_get_palette(result.get());
    // GIF colour tables have a power-of-two size; unused entries stay black.
    indexed.palette.assign(kPaletteSize, GifColorType{0, 0, 0});
    for (unsigned i = 0; i < palette->count; ++i) {
        indexed.palette[i] =
            GifColorType{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
    }
    return true;
}

int AppendToBuffer(GifFileType* gif, const GifByteType* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + size);
    return size;
}

bool EncodeIndexed(const IndexedImage& indexed, std::vector<std::uint8_t>& out,
                   std::string& error) {
    int code = 0;
    GifFileType* gif = EGifOpen(&out, AppendToBuffer, &code);
    if (!gif) {
        error = GifErrorString(code);
        return false;
    }
    ColorMapObject* map = GifMakeMapObject(kPaletteSize, indexed.palette.data());
    bool ok =
        map &&
        EGifPutScreenDesc(gif, indexed.indices.cols, indexed.indices.rows, 8, 0, map) == GIF_OK &&
        EGifPutImageDesc(gif, 0, 0, indexed.indices.cols, indexed.indices.rows, false, nullptr) ==
            GIF_OK;
    for (int y = 0; ok && y < indexed.indices.rows; ++y) {
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.indices.ptr<GifPixelType>(y)),
                         indexed.indices.cols) == GIF_OK;
    }
    if (!ok)
        error = GifErrorString(gif->Error);
    if (EGifCloseFile(gif, &code) != GIF_OK && ok) {
        error = GifErrorString(code);
        ok = false;
    }
    GifFreeMapObject(map);
    return ok;
}

}  // namespace

bool GifEncoder::Supports(const cv::Mat& image) const {
    return image.depth() == CV_8U && (image.channels() == 1 || image.channels() == 3) &&
           image.cols <= kMaxSide && image.rows <= kMaxSide;
}

bool GifEncoder::Encode(const cv::Mat& image, int fd, std::string& error) const {
    IndexedImage indexed;
    if (image.channels() == 1) {
        indexed = IndexGrey(image.isContinuous() ? image : image.clone());
    } else if (!QuantiseColour(image.isContinuous() ? image : image.clone(), indexed, error)) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    if (!EncodeIndexed(indexed, bytes, error))
        return false;
    return WriteAllBytes(fd, bytes.data(), bytes.size(), error);
}

}  // namespace lumigrab
