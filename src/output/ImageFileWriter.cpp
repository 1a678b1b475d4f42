/*
 * Routes capture images to encoders: WriteJpeg and WriteBilevelTif append a fixed suffix to a base
 * path and pass a fixed kind to Write, while WriteImageFile passes ByExtension. Write builds a
 * short-lived encoder from options_ and hands it to WriteEncodedFile together with the replace
 * policy. For ByExtension it reads the lower-cased text after the last dot of the file name: TGA,
 * GIF and PCX go to this module's encoders, and anything else goes to OpenCV when it has a codec.
 * Failures come back as WriteStatus::Failed, with a text in `error` when it is not null.
 */
#include "output/ImageFileWriter.h"

#include "output/BilevelTifEncoder.h"
#include "output/GifEncoder.h"
#include "output/JpegEncoder.h"
#include "output/OpenCvEncoder.h"
#include "output/PcxEncoder.h"
#include "output/TgaEncoder.h"

#include <algorithm>
#include <cctype>

namespace lumigrab {
namespace {

// The base path with an extension appended (not replaced: a base may itself contain dots).
std::filesystem::path WithSuffix(const std::filesystem::path& base, const char* suffix) {
    std::filesystem::path path = base;
    // For base "page.01" this gives "page.01.jpg", where replace_extension would have given
    // "page.jpg".
    path += suffix;
    return path;
}

std::string LowerCase(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative char
    // values, such as bytes of UTF-8 names.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::filesystem::path ImageFileWriter::WriteJpeg(const cv::Mat& image,
                                                 const std::filesystem::path& base,
                                                 std::string* error) const {
    const std::filesystem::path path = WithSuffix(base, ".jpg");
    // Any status other than Written, including a name already taken, yields an empty path, so
    // callers cannot tell these cases apart from the return value alone.
    return Write(path, image, ImageWriterKind::Jpeg, error) == WriteStatus::Written
               ? path
               : std::filesystem::path();
}

std::filesystem::path ImageFileWriter::WriteBilevelTif(const cv::Mat& image,
                                                       const std::filesystem::path& base,
                                                       std::string* error) const {
    const std::filesystem::path path = WithSuffix(base, ".tif");
    return Write(path, image, ImageWriterKind::BilevelTif, error) == WriteStatus::Written
               ? path
               : std::filesystem::path();
}

bool ImageFileWriter::WriteImageFile(const std::filesystem::path& path, const cv::Mat& image,
                                     std::string* error) const {
    return Write(path, image, ImageWriterKind::ByExtension, error) == WriteStatus::Written;
}

WriteStatus ImageFileWriter::Write(const std::filesystem::path& path, const cv::Mat& image,
                                   ImageWriterKind kind, std::string* error) const {
    // Each encoder is a temporary that lives until WriteEncodedFile returns, so capturing by
    // reference is enough.
    auto write = [&](const IImageEncoder& encoder) {
        return WriteEncodedFile(path, image, encoder, options_.policy, error);
    };
    switch (kind) {
        case ImageWriterKind::Jpeg:
            return write(JpegEncoder(options_.jpegQuality, options_.xDpi, options_.yDpi));
        case ImageWriterKind::BilevelTif:
            return write(BilevelTifEncoder(options_.xDpi, options_.yDpi));
        case ImageWriterKind::ByExtension:
            break;
    }
    // Only the file name is searched, so a dot in a folder name does not count: "/scans/v1.2/page"
    // has no extension and fails here.
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        if (error)
            *error = DescribeFileError(path, "no extension to choose a format by");
        return WriteStatus::Failed;
    }
    // "Scan.PNG" and "scan.png" both give "png"; for "a.tar.Gz" only "gz" after the last dot is
    // used.
    const std::string extension = LowerCase(name.substr(dot + 1));
    if (extension == "tga")
        return write(TgaEncoder());
    if (extension == "gif")
        return write(GifEncoder());
    if (extension == "pcx")
        return write(PcxEncoder());
    // HasCodec is checked before writing, so an unknown extension fails with a message and
    // WriteEncodedFile is never called.
    const OpenCvEncoder encoder(extension);
    if (!encoder.HasCodec()) {
        if (error)
            *error = DescribeFileError(path, "no image format for ." + extension);
        return WriteStatus::Failed;
    }
    return write(encoder);
}

}  // namespace lumigrab
