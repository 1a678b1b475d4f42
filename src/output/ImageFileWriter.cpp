#include "output/ImageFileWriter.h"

#include "output/BilevelTifEncoder.h"
#include "output/GifEncoder.h"
#include "output/JpegEncoder.h"
#include "output/OpenCvEncoder.h"
#include "output/TgaEncoder.h"

#include <algorithm>
#include <cctype>

namespace lumigrab {
namespace {

// The base path with an extension appended (not replaced: a base may itself contain dots).
std::filesystem::path WithSuffix(const std::filesystem::path& base, const char* suffix) {
    std::filesystem::path path = base;
    path += suffix;
    return path;
}

std::filesystem::path WriteOrEmpty(const std::filesystem::path& path, const cv::Mat& image,
                                   const IImageEncoder& encoder, std::string* error) {
    return WriteEncodedFile(path, image, encoder, error) ? path : std::filesystem::path();
}

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::filesystem::path ImageFileWriter::WriteJpeg(const cv::Mat& image,
                                                 const std::filesystem::path& base,
                                                 std::string* error) const {
    const JpegEncoder encoder(options_.jpegQuality, options_.xDpi, options_.yDpi);
    return WriteOrEmpty(WithSuffix(base, ".jpg"), image, encoder, error);
}

std::filesystem::path ImageFileWriter::WriteBilevelTif(const cv::Mat& image,
                                                       const std::filesystem::path& base,
                                                       std::string* error) const {
    const BilevelTifEncoder encoder(options_.xDpi, options_.yDpi);
    return WriteOrEmpty(WithSuffix(base, ".tif"), image, encoder, error);
}

bool ImageFileWriter::WriteImageFile(const std::filesystem::path& path, const cv::Mat& image,
                                     std::string* error) const {
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        if (error)
            *error = DescribeFileError(path, "no extension to choose a format by");
        return false;
    }
    const std::string extension = LowerCase(name.substr(dot + 1));
    if (extension == "tga")
        return WriteEncodedFile(path, image, TgaEncoder(), error);
    if (extension == "gif")
        return WriteEncodedFile(path, image, GifEncoder(), error);
    const OpenCvEncoder encoder(extension);
    if (!encoder.HasCodec()) {
        if (error)
            *error = DescribeFileError(path, "no image format for ." + extension);
        return false;
    }
    return WriteEncodedFile(path, image, encoder, error);
}

}  // namespace lumigrab
