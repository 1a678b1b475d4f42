/*
 * Encodes an 8-bit grey or BGR frame as a baseline JPEG onto a caller's descriptor, through
 * libjpeg's stdio destination. The constructor clamps quality to 0..100 and replaces the density
 * pair with 96 x 96 when either value cannot be stored in 16 bits. Encode duplicates the
 * descriptor and wraps the copy in a FILE. CompressRows then runs libjpeg with a setjmp error
 * path. Afterwards Encode flushes and closes its copy, reporting libjpeg's message first and then
 * any I/O error.
 */
#include "output/JpegEncoder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace lumigrab {
namespace {

constexpr int kFallbackDpi = 96;

// libjpeg reports fatal errors through error_exit, which must not return; it jumps back to
// the encoder with the library's message.
struct JumpingErrorManager {
    // `base` must be the first member: cinfo->err points at it, and JumpOnError casts that pointer
    // back to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JumpOnError(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<JumpingErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

// Kept free of objects with destructors: a longjmp out of libjpeg lands in this frame.
bool CompressRows(const cv::Mat& image, std::FILE* out, int quality, int xDpi, int yDpi,
                  char* message) {
    jpeg_compress_struct cinfo;
    JumpingErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JumpOnError;
    errors.message[0] = '\0';
    // setjmp returns nonzero when JumpOnError jumps back. jpeg_destroy_compress then releases
    // libjpeg's memory, and the caller's buffer, which is JMSG_LENGTH_MAX bytes as in Encode,
    // receives the text.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::strncpy(message, errors.message, JMSG_LENGTH_MAX);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    // Supports keeps both sides within JPEG_MAX_DIMENSION, so these casts do not truncate for
    // accepted images.
    cinfo.image_width = static_cast<JDIMENSION>(image.cols);
    cinfo.image_height = static_cast<JDIMENSION>(image.rows);
    if (image.channels() == 1) {
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
    } else {
        // libjpeg-turbo reads BGR rows directly: the same result as converting to RGB first,
        // without a copy of the frame.
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_EXT_BGR;
    }
    // in_color_space must be set before jpeg_set_defaults, whose defaults depend on it. Quality
    // and density are set afterwards so the defaults do not overwrite them.
    jpeg_set_defaults(&cinfo);
    // TRUE forces baseline-compatible quantisation tables, with every entry kept within 1..255,
    // even at very low quality.
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.write_JFIF_header = TRUE;
    cinfo.density_unit = 1;  // dots per inch
    // The constructor kept both densities within 1..65535, so the UINT16 casts are exact.
    cinfo.X_density = static_cast<UINT16>(xDpi);
    cinfo.Y_density = static_cast<UINT16>(yDpi);
    jpeg_start_compress(&cinfo, TRUE);
    // Each row is fetched with ptr(), so a non-continuous Mat, such as a region of a larger frame,
    // still encodes correctly.
    while (cinfo.next_scanline < cinfo.image_height) {
        // The const_cast only satisfies libjpeg's non-const row type; the compressor reads the
        // samples.
        JSAMPROW row =
            const_cast<JSAMPROW>(image.ptr<JSAMPLE>(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// JFIF density fields are 16-bit and zero is not a usable density.
bool StorableDensity(int dpi) {
    return dpi >= 1 && dpi <= 65535;
}

}  // namespace

// For example, quality 150 becomes 100 and -5 becomes 0.
JpegEncoder::JpegEncoder(int quality, int xDpi, int yDpi) : quality_(std::clamp(quality, 0, 100)) {
    // The pair is replaced together: (300, 0) records 96 x 96, not 300 x 96.
    const bool storable = StorableDensity(xDpi) && StorableDensity(yDpi);
    xDpi_ = storable ? xDpi : kFallbackDpi;
    yDpi_ = storable ? yDpi : kFallbackDpi;
}

bool JpegEncoder::Supports(const cv::Mat& image) const {
    return image.depth() == CV_8U && (image.channels() == 1 || image.channels() == 3) &&
           image.cols <= JPEG_MAX_DIMENSION && image.rows <= JPEG_MAX_DIMENSION;
}

bool JpegEncoder::Encode(const cv::Mat& image, int fd, std::string& error) const {
    // fclose then closes only the duplicate and leaves the caller's descriptor open; both share
    // one file offset.
    const int own = ::dup(fd);
    std::FILE* out = own >= 0 ? ::fdopen(own, "wb") : nullptr;
    if (!out) {
        error = std::strerror(errno);
        if (own >= 0)
            ::close(own);
        return false;
    }
    char message[JMSG_LENGTH_MAX] = {};
    const bool compressed = CompressRows(image, out, quality_, xDpi_, yDpi_, message);
    // errno is saved right after the flush because fclose may overwrite it.
    const bool flushed = std::fflush(out) == 0 && !std::ferror(out);
    const int flushError = errno;
    const bool closed = std::fclose(out) == 0;
    // A libjpeg failure is reported in preference to any flush or close error.
    if (!compressed) {
        error = message;
        return false;
    }
    if (!flushed || !closed) {
        // If the flush succeeded, errno here comes from fclose; otherwise the saved flush error is
        // used.
        error = std::strerror(flushed ? errno : flushError);
        return false;
    }
    return true;
}

}  // namespace lumigrab
