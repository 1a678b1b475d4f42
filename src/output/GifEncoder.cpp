#include "output/GifEncoder.h"

#include "output/GifLzw.h"
#include "output/NearestColour.h"

#include <gif_lib.h>
#include <libimagequant.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumigrab {
namespace {

constexpr int kMaxSide = 65535;
constexpr int kPaletteSize = 256;

// A picture as palette indices, compressed, with its palette: ready for the GIF container.
struct IndexedImage {
    cv::Size size;
    std::vector<std::uint8_t> codes;  // the LZW code stream
    std::vector<GifColorType> palette;
};

IndexedImage IndexGrey(const cv::Mat& grey) {
    IndexedImage indexed{grey.size(), CompressGifIndices(grey),
                         std::vector<GifColorType>(kPaletteSize)};
    for (int i = 0; i < kPaletteSize; ++i) {
        const auto level = static_cast<GifByteType>(i);
        indexed.palette[i] = GifColorType{level, level, level};
    }
    return indexed;
}

// The indices of the nearest palette colours, compressed; every thread maps with a table of
// its own.
std::vector<std::uint8_t> MapAndCompress(const cv::Mat& bgr,
                                         const std::vector<cv::Vec3b>& colours) {
    return CompressGifRows(bgr.size(), [&]() -> GifRowSource {
        auto table = std::make_shared<NearestColourTable>(colours);
        return [&bgr, table](int y, std::uint8_t* indices) {
            table->MapRow(bgr.ptr<cv::Vec3b>(y), bgr.cols, indices);
        };
    });
}

struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};
template <typename T>
using LiqPtr = std::unique_ptr<T, LiqDeleter>;

// The palette is chosen on a sample of about a megapixel (every k-th pixel of every k-th row)
// at a quick speed setting of the quantiser: a page's colours are spread over large areas, and
// quantising every pixel of a 13-megapixel page at the default setting takes over a second.
// Each pixel then takes its nearest palette colour, without dithering.
constexpr double kSamplePixels = 1024.0 * 1024.0;
constexpr int kQuantiserSpeed = 7;

bool QuantiseColour(const cv::Mat& bgr, IndexedImage& indexed, std::string& error) {
    const double step = std::max(1.0, std::round(std::sqrt(bgr.total() / kSamplePixels)));
    cv::Mat sample = bgr;
    if (step > 1)
        cv::resize(bgr, sample, cv::Size(), 1.0 / step, 1.0 / step, cv::INTER_NEAREST);
    cv::Mat rgba;
    cv::cvtColor(sample, rgba, cv::COLOR_BGR2RGBA);
    LiqPtr<liq_attr> attr(liq_attr_create());
    liq_set_max_colors(attr.get(), kPaletteSize);
    liq_set_speed(attr.get(), kQuantiserSpeed);
    LiqPtr<liq_image> image(liq_image_create_rgba(attr.get(), rgba.data, rgba.cols, rgba.rows, 0));
    liq_result* raw = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK) {
        error = "colour quantisation failed";
        return false;
    }
    LiqPtr<liq_result> result(raw);
    const liq_palette* palette = liq_get_palette(result.get());
    std::vector<cv::Vec3b> colours;
    // GIF colour tables have a power-of-two size; unused entries stay black.
    indexed.palette.assign(kPaletteSize, GifColorType{0, 0, 0});
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        indexed.palette[i] = GifColorType{c.r, c.g, c.b};
        colours.emplace_back(c.b, c.g, c.r);
    }
    indexed.size = bgr.size();
    indexed.codes = MapAndCompress(bgr, colours);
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
    const int width = indexed.size.width, height = indexed.size.height;
    bool ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    // The image data compressed here, handed over in blocks of a length byte and up to 255
    // bytes: giflib's own compressor takes several times as long as the rest of the writer
    // for a full page.
    const std::vector<std::uint8_t>& stream = indexed.codes;
    out.reserve(out.size() + stream.size() + stream.size() / 255 + 1024);
    std::array<GifByteType, 256> block;
    for (size_t at = 0; ok && at < stream.size(); at += block[0]) {
        block[0] = static_cast<GifByteType>(std::min<size_t>(255, stream.size() - at));
        std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(at), block[0], block.begin() + 1);
        ok = (at == 0 ? EGifPutCode(gif, kGifLzwMinimumCodeSize, block.data())
                      : EGifPutCodeNext(gif, block.data())) == GIF_OK;
    }
    ok = ok && EGifPutCodeNext(gif, nullptr) == GIF_OK;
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
