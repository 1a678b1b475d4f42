// In-memory JPEG decoding with libjpeg-turbo for camera frames.
//
// Library errors never end the process: they come back as a failed call. Frames cut short
// (the stream ended before the last scanline) count as failed too, rather than showing a
// half-grey picture; the other recoverable warnings cameras are known to trigger are ignored.
#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace lumigrab {

// The decoding routine every JPEG-receiving source uses: CV_8UC3 (BGR) for colour images,
// CV_8UC1 for greyscale ones; empty for damaged, truncated or CMYK data.
// Reentrant.
cv::Mat DecodeJpegFrame(const uint8_t* data, size_t length);

// The same decoding in two steps, so that a caller can decode straight into memory it owns
// (the preview's frame slots): Start() reads the header, the caller provides Height() rows
// of Width() x Channels() bytes, Finish() fills them.
//
// Thread rule: one object per thread; it may be reused for any number of frames.
class JpegDecoder {
public:
    // Accurate uses libjpeg's default integer transform; Fast its quicker integer transform,
    // which differs by a level or two at camera qualities and keeps a live preview of a
    // 13-megapixel stream within one frame interval.
    enum class Transform { Accurate, Fast };

    explicit JpegDecoder(Transform transform = Transform::Accurate);
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Reads the header of the image in data (which must stay valid until Finish() or
    // Abort()). False for damaged data, a size beyond the pixel limit (imaging/PixelLimit.h)
    // or an output colour space other than grey or RGB.
    bool Start(const uint8_t* data, size_t length);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // 1 for greyscale, 3 for BGR.
    int Channels() const { return channels_; }

    // Decodes into rows at step bytes apart. False when the data turns out damaged or cut
    // short; the rows are then partly written.
    bool Finish(uint8_t* rows, size_t step);

    // Gives up a started image without decoding it.
    void Abort();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Transform transform_;
    int width_ = 0;
    int height_ = 0;
    int channels_ = 0;
};

}  // namespace lumigrab
