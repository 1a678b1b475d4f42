/*
 * Decodes a PNG held in memory with libpng, reading through a callback that advances an offset
 * into the span. Read sets the error jump, inspects the header, turns away the kinds it does not
 * handle, asks for the sample transforms and decodes straight into the rows of a cv::Mat.
 * DecodePng creates and destroys the libpng structures around it and turns the outcome into a
 * picture, an empty picture with a reason, or none.
 */
#include "imaging/PngFileDecoder.h"

#include "imaging/PixelLimit.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace lumigrab {
namespace {

struct Source {
    std::span<const std::uint8_t> data;
    std::size_t offset = 0;
};

void ReadFromMemory(png_structp png, png_bytep into, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // offset only grows by lengths that passed this test, so it never exceeds the size and the
    // subtraction cannot wrap; png_error jumps back to the setjmp in Read, which reports Damaged.
    if (length > source->data.size() - source->offset)
        png_error(png, "truncated");
    std::memcpy(into, source->data.data() + source->offset, length);
    source->offset += length;
}

void IgnoreWarning(png_structp, png_const_charp) {}

enum class Outcome { Decoded, OtherKind, Damaged };

// Everything libpng may leave by its error jump lives in the caller's frame: here only the
// jump target is set.
Outcome Read(png_structp png, png_infop info, Source& source, cv::Mat& image,
             std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png)))
        return Outcome::Damaged;
    png_set_read_fn(png, &source, ReadFromMemory);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colour = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
    int channels = 0;
    if (colour == PNG_COLOR_TYPE_GRAY)
        channels = 1;
    else if (colour == PNG_COLOR_TYPE_RGB)
        channels = 3;
    else if (colour == PNG_COLOR_TYPE_RGB_ALPHA)
        channels = 4;
    // Palette and grey-with-alpha images leave channels at 0; these, a transparency chunk and a
    // size over the pixel limit all go to OpenCV rather than counting as damage.
    if (channels == 0 || png_get_valid(png, info, PNG_INFO_tRNS) ||
        !WithinPixelLimit(width, height))
        return Outcome::OtherKind;
    // The transforms OpenCV's decoder asks libpng for.
    if (depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (depth == 16)
        png_set_swap(png);
    if (channels > 1)
        png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image.create(static_cast<int>(height), static_cast<int>(width),
                 CV_MAKETYPE(depth == 16 ? CV_16U : CV_8U, channels));
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.ptr(static_cast<int>(y));
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return Outcome::Decoded;
}

}  // namespace

std::optional<cv::Mat> DecodePng(std::span<const std::uint8_t> data, std::string& reason) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    Source source{data};
    cv::Mat image;
    std::vector<png_bytep> rows;
    const Outcome outcome = Read(png, info, source, image, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    switch (outcome) {
        case Outcome::Decoded:
            return image;
        case Outcome::Damaged:
            reason = "damaged PNG data";
            // Damage yields an optional holding an empty Mat, unlike the none returned for the
            // other kinds.
            return cv::Mat();
        default:
            return std::nullopt;
    }
}

}  // namespace lumigrab
