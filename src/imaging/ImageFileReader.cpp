/*
 * Reads pictures from bytes or files. LoadImageFile reads the file's bytes, and DecodeImageData
 * checks the header before any decoding: the format comes from the signature and the size must
 * pass the pixel limit. Decode then picks a decoder by format, and ToReadChannels reduces its
 * output to 8-bit samples with the asked channel count. JPEG is turned upright by its header
 * orientation, and PNG falls back to the OpenCV codecs when DecodePng yields nothing. Failures
 * give an empty Mat and a reason, which the two Read wrappers prefix with the path.
 */
#include "imaging/ImageFileReader.h"

#include "imaging/GifFileDecoder.h"
#include "imaging/ImageHeader.h"
#include "imaging/InputFile.h"
#include "imaging/JpegFileDecoder.h"
#include "imaging/OpenCvCodecs.h"
#include "imaging/PngFileDecoder.h"
#include "imaging/TgaFileDecoder.h"

#include <opencv2/imgcodecs.hpp>  // the flags
#include <opencv2/imgproc.hpp>

#include <vector>

namespace lumigrab {
namespace {

// Turns a decoded picture upright by its EXIF orientation (the transforms OpenCV uses).
void ApplyOrientation(cv::Mat& image, int orientation) {
    // cv::flip code 1 mirrors left-right, 0 top-bottom, -1 both; so 3 is a half turn, 6 a quarter
    // turn clockwise, 8 counter-clockwise, and 1 or any value outside 2..8 leaves the picture as
    // it is.
    switch (orientation) {
        case 2:
            cv::flip(image, image, 1);
            break;
        case 3:
            cv::flip(image, image, -1);
            break;
        case 4:
            cv::flip(image, image, 0);
            break;
        case 5:
            cv::transpose(image, image);
            break;
        case 6:
            cv::transpose(image, image);
            cv::flip(image, image, 1);
            break;
        case 7:
            cv::transpose(image, image);
            cv::flip(image, image, -1);
            break;
        case 8:
            cv::transpose(image, image);
            cv::flip(image, image, 0);
            break;
        default:
            break;
    }
}

// The formats OpenCV decodes well, handed only data whose signature was recognised, so its
// first matching decoder is the one for that format.
cv::Mat DecodeWithOpenCv(std::span<const std::uint8_t> data, const ImageHeader& header,
                         std::string& reason) {
    cv::Mat image;
    try {
        // The 1 x N header points at the caller's bytes without copying them, so `data` must stay
        // alive until the decode returns.
        const cv::Mat buffer(1, static_cast<int>(data.size()), CV_8UC1,
                             const_cast<std::uint8_t*>(data.data()));
        image = DecodeWithOpenCvCodecs(buffer, cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR);
    } catch (const cv::Exception&) {
        // Any OpenCV exception becomes an empty image, so the generic reason below is reported
        // instead.
        image.release();  // OpenCV's own texts are not for users
    }
    // Also covers a codec that returns nothing without throwing.
    if (image.empty())
        reason = "damaged " + std::string(ImageFormatName(header.format)) + " data";
    return image;
}

cv::Mat Decode(std::span<const std::uint8_t> data, const ImageHeader& header, std::string& reason) {
    switch (header.format) {
        case ImageFormat::Jpeg: {
            cv::Mat image = DecodeJpeg(data, reason);
            ApplyOrientation(image, header.orientation);
            return image;
        }
        case ImageFormat::Gif:
            return DecodeGif(data, reason);
        case ImageFormat::Tga:
            return DecodeTga(data, reason);
        case ImageFormat::Png: {
            std::optional<cv::Mat> image = DecodePng(data, reason);
            // A PNG DecodePng declines goes through the OpenCV path, whose failure overwrites the
            // reason.
            return image ? *image : DecodeWithOpenCv(data, header, reason);
        }
        default:
            return DecodeWithOpenCv(data, header, reason);
    }
}

}  // namespace

cv::Mat ToReadChannels(const cv::Mat& image, ImageChannels channels) {
    if (image.empty())
        return image;
    // Shares the pixels when they are already 8-bit; nothing is copied then.
    cv::Mat eight = image;
    if (image.depth() != CV_8U)
        image.convertTo(eight, CV_8U, image.depth() == CV_16U ? 1.0 / 257.0 : 1.0);
    cv::Mat result;
    switch (eight.channels()) {
        case 1:
            if (channels == ImageChannels::Own)
                return eight;
            cv::cvtColor(eight, result, cv::COLOR_GRAY2BGR);
            return result;
        case 2:  // grey and alpha
            // Channel 0 holds the grey; the recursion then treats it as a one-channel picture.
            cv::extractChannel(eight, result, 0);
            return ToReadChannels(result, channels);
        case 4:
            cv::cvtColor(eight, result, cv::COLOR_BGRA2BGR);
            return result;
        default:
            // Three channels, or any other count, pass through unchanged.
            return eight;
    }
}

cv::Mat DecodeImageData(std::span<const std::uint8_t> data, ImageChannels channels,
                        std::string& reason) {
    ImageHeader header;
    // The header check comes first so unrecognised or oversized data never reaches a decoder.
    if (!ReadImageHeader(data, header, reason))
        return {};
    const cv::Mat image = Decode(data, header, reason);
    if (image.empty())
        return {};
    return ToReadChannels(image, channels);
}

cv::Mat LoadImageFile(const std::filesystem::path& path, ImageChannels channels,
                      std::string& reason) {
    std::vector<std::uint8_t> bytes;
    if (!ReadInputFile(path, bytes, reason))
        return {};
    return DecodeImageData(bytes, channels, reason);
}

cv::Mat ReadImageFileChannels(const std::filesystem::path& path, std::string* error) {
    std::string reason;
    cv::Mat image = LoadImageFile(path, ImageChannels::Own, reason);
    // The error is written only on failure, e.g. "scan.png: damaged PNG data".
    if (image.empty() && error)
        *error = path.string() + ": " + reason;
    return image;
}

cv::Mat ReadImageFile(const std::filesystem::path& path, std::string* error) {
    std::string reason;
    cv::Mat image = LoadImageFile(path, ImageChannels::Bgr, reason);
    if (image.empty() && error)
        *error = path.string() + ": " + reason;
    return image;
}

}  // namespace lumigrab
