#include "imaging/JpegFileDecoder.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace lumigrab {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the
// decoder with the library's message. Warnings about damaged data end the decode the same way.
struct JumpingErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool truncated;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpOnError(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<JumpingErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings (level -1) that mean the data is damaged or cut short; the others (an unknown JFIF
// revision, an odd Adobe transform, a bad ICC profile) leave the picture intact and pass
// silently, as do trace messages.
void StopOnDamage(j_common_ptr cinfo, int level) {
    if (level != -1)
        return;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC)
        return;
    auto* manager = reinterpret_cast<JumpingErrorManager*>(cinfo->err);
    manager->truncated = code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER;
    JumpOnError(cinfo);
}

// Adobe CMYK JPEGs store inverted ink values: each colour is its inverted ink times the
// inverted black.
void CmykRowToBgr(const JSAMPLE* cmyk, std::uint8_t* bgr, int width) {
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const int k = cmyk[3];
        bgr[0] = static_cast<std::uint8_t>(cmyk[2] * k / 255);
        bgr[1] = static_cast<std::uint8_t>(cmyk[1] * k / 255);
        bgr[2] = static_cast<std::uint8_t>(cmyk[0] * k / 255);
    }
}

// Kept free of objects with destructors: a longjmp out of libjpeg lands in this frame. `image`
// and `cmykRow` belong to the caller.
bool DecompressRows(std::span<const std::uint8_t> data, cv::Mat& image, cv::Mat& cmykRow,
                    JumpingErrorManager& errors) {
    jpeg_decompress_struct cinfo;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JumpOnError;
    errors.base.emit_message = StopOnDamage;
    errors.truncated = false;
    errors.message[0] = '\0';
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cmyk)
        cinfo.out_color_space = JCS_CMYK;
    else if (cinfo.num_components == 1)
        cinfo.out_color_space = JCS_GRAYSCALE;
    else
        cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&cinfo);
    const int width = static_cast<int>(cinfo.output_width);
    image.create(static_cast<int>(cinfo.output_height), width,
                 cinfo.out_color_space == JCS_GRAYSCALE ? CV_8UC1 : CV_8UC3);
    if (cmyk)
        cmykRow.create(1, width, CV_8UC4);
    while (cinfo.output_scanline < cinfo.output_height) {
        std::uint8_t* row = image.ptr<std::uint8_t>(static_cast<int>(cinfo.output_scanline));
        JSAMPROW target = cmyk ? cmykRow.ptr<JSAMPLE>() : row;
        jpeg_read_scanlines(&cinfo, &target, 1);
        if (cmyk)
            CmykRowToBgr(cmykRow.ptr<JSAMPLE>(), row, width);
    }
    // Reads on to the end-of-image marker: data cut after the last row still counts as cut.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

cv::Mat DecodeJpeg(std::span<const std::uint8_t> data, std::string& reason) {
    cv::Mat image;
    cv::Mat cmykRow;
    JumpingErrorManager errors;
    if (!DecompressRows(data, image, cmykRow, errors)) {
        reason = errors.truncated ? "truncated JPEG data"
                                  : std::string("damaged JPEG data: ") + errors.message;
        return {};
    }
    return image;
}

}  // namespace lumigrab
