// The one interface every file encoder of this module implements (JPEG, one-bit TIF, TGA, GIF,
// and the OpenCV codecs), and the function that writes a file through any of them atomically.
//
// Thread rule: encoders are immutable after construction; Encode may run on several threads at
// once on distinct files.
#pragma once

#include "output/AtomicFile.h"

#include <opencv2/core.hpp>

#include <filesystem>
#include <string>

namespace lumigrab {

class IImageEncoder {
public:
    virtual ~IImageEncoder() = default;

    // Whether this format can store the image's depth and channel count.
    virtual bool Supports(const cv::Mat& image) const = 0;

    // Writes the complete file to `fd`, an empty file open for writing (the descriptor stays
    // open). On failure returns false and says why in `error` (without the path; the caller adds
    // it).
    virtual bool Encode(const cv::Mat& image, int fd, std::string& error) const = 0;
};

enum class WriteStatus {
    Written,
    NameTaken,  // ReplacePolicy::ClaimNew only: a file of that name exists and was left alone
    Failed,
};

// Writes `image` to `path` through `encoder`, under `policy` (see AtomicFile): nothing appears
// under `path` unless the whole file was written. On failure, when `error` is given, a text
// naming the file and the reason.
WriteStatus WriteEncodedFile(const std::filesystem::path& path, const cv::Mat& image,
                             const IImageEncoder& encoder, ReplacePolicy policy,
                             std::string* error);

}  // namespace lumigrab
