// The capture writers: a JPEG with quality and resolution, a one-bit Group 4 TIF for
// black-and-white pages, and the generic writer that picks the format by the extension (BMP, PNG,
// TIF, RAS through OpenCV; TGA, PCX and GIF through encoders of this module). Every file is written
// to a temporary name beside it and renamed into place when complete.
//
// Thread rule: reentrant; an instance is immutable after construction and may be shared.
#pragma once

#include "imaging/Merge.h"
#include "output/ImageEncoder.h"

#include <opencv2/core.hpp>

#include <filesystem>
#include <string>

namespace lumigrab {

struct ImageWriteOptions {
    int jpegQuality = 80;  // `JPGQuality`, 0 to 100
    int xDpi = 96;         // `XDPI`
    int yDpi = 96;         // `YDPI`
    // Whether an existing file is replaced (a name the user gave) or left alone (a name the
    // program chose; the write then reports NameTaken).
    ReplacePolicy policy = ReplacePolicy::ReplaceRegular;
};

// The three writers a file can go through.
enum class ImageWriterKind {
    Jpeg,         // WriteJpeg's encoding
    BilevelTif,   // WriteBilevelTif's encoding
    ByExtension,  // WriteImageFile's choice by the path's extension
};

class ImageFileWriter : public IMergeWriter {
public:
    explicit ImageFileWriter(ImageWriteOptions options = {}) : options_(options) {}

    const ImageWriteOptions& Options() const { return options_; }

    // Baseline JPEG at base + ".jpg" with the JFIF density XDPI x YDPI dots per inch (96 x 96
    // when either is below 1). Grey images become one-component JPEGs. Returns the written path,
    // or an empty path for an empty image, a channel count other than 1 or 3, or a failed write.
    std::filesystem::path WriteJpeg(const cv::Mat& image, const std::filesystem::path& base,
                                    std::string* error = nullptr) const override;

    // One-page, one-bit TIF at base + ".tif", CCITT Group 4, white is zero: a pixel below 125 is
    // black; the width is rounded up to a multiple of 8 with white columns. Resolution
    // XDPI x YDPI, 96 x 96 when either is below 1. Three-channel images are converted to grey
    // first. Returns the written path or an empty path.
    std::filesystem::path WriteBilevelTif(const cv::Mat& image, const std::filesystem::path& base,
                                          std::string* error = nullptr) const override;

    // Writes by the extension after the last "." (compared lower-cased): "tga" Truevision TGA,
    // "pcx" ZSoft PCX, "gif" a real GIF with a quantised palette, anything else OpenCV's codec
    // for it (bmp, png, tif, ras, ...). False when the path has no extension, no codec exists, or
    // the write fails.
    bool WriteImageFile(const std::filesystem::path& path, const cv::Mat& image,
                        std::string* error = nullptr) const;

    // Writes `image` at exactly `path` through the writer of `kind`.
    WriteStatus Write(const std::filesystem::path& path, const cv::Mat& image, ImageWriterKind kind,
                      std::string* error = nullptr) const;

private:
    ImageWriteOptions options_;
};

}  // namespace lumigrab
