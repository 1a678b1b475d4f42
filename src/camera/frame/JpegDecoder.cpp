#include "camera/frame/JpegDecoder.h"

#include "imaging/PixelLimit.h"

// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <new>

namespace lumigrab {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf recover;
    bool truncated = false;
};

ErrorManager& ErrorsOf(j_common_ptr info) {
    return *reinterpret_cast<ErrorManager*>(info->err);
}

[[noreturn]] void OnError(j_common_ptr info) {
    std::longjmp(ErrorsOf(info).recover, 1);
}

// Warnings (level -1) are collected instead of printed; the trace messages are dropped.
void OnMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        ErrorsOf(info).truncated = true;
}

}  // namespace

struct JpegDecoder::Impl {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    bool started = false;

    Impl() {
        info.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = OnError;
        errors.base.emit_message = OnMessage;
        jpeg_create_decompress(&info);
    }
    ~Impl() { jpeg_destroy_decompress(&info); }
};

JpegDecoder::JpegDecoder(Transform transform)
    : impl_(std::make_unique<Impl>()), transform_(transform) {}

JpegDecoder::~JpegDecoder() = default;

bool JpegDecoder::Start(const uint8_t* data, size_t length) {
    Abort();
    if (!data || length == 0)
        return false;
    jpeg_decompress_struct& info = impl_->info;
    impl_->errors.truncated = false;
    if (setjmp(impl_->errors.recover)) {
        jpeg_abort_decompress(&info);
        return false;
    }
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    // A header is outside input: a size beyond the station's pixel limit is never allocated.
    if (!WithinPixelLimit(info.image_width, info.image_height)) {
        jpeg_abort_decompress(&info);
        return false;
    }
    // The library's default output: grey for grey images, RGB for colour ones (written in
    // BGR order directly), anything else (CMYK, YCCK) is not a camera frame we can show.
    if (info.out_color_space == JCS_RGB) {
        info.out_color_space = JCS_EXT_BGR;
    } else if (info.out_color_space != JCS_GRAYSCALE) {
        jpeg_abort_decompress(&info);
        return false;
    }
    if (transform_ == Transform::Fast)
        info.dct_method = JDCT_IFAST;
    jpeg_start_decompress(&info);
    impl_->started = true;
    width_ = static_cast<int>(info.output_width);
    height_ = static_cast<int>(info.output_height);
    channels_ = info.output_components;
    return true;
}

bool JpegDecoder::Finish(uint8_t* rows, size_t step) {
    if (!impl_->started)
        return false;
    jpeg_decompress_struct& info = impl_->info;
    impl_->started = false;
    if (setjmp(impl_->errors.recover)) {
        jpeg_abort_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rows + static_cast<size_t>(info.output_scanline) * step;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return !impl_->errors.truncated;
}

void JpegDecoder::Abort() {
    if (impl_->started)
        jpeg_abort_decompress(&impl_->info);
    impl_->started = false;
    width_ = height_ = channels_ = 0;
}

cv::Mat DecodeJpegFrame(const uint8_t* data, size_t length) {
    JpegDecoder decoder;
    if (!decoder.Start(data, length))
        return {};
    cv::Mat image;
    try {
        image.create(decoder.Height(), decoder.Width(), CV_8UC(decoder.Channels()));
    } catch (const std::exception&) {
        // A damaged header can claim a size no memory holds.
        return {};
    }
    if (!decoder.Finish(image.data, image.step))
        return {};
    return image;
}

}  // namespace lumigrab
