// Reading image files given on the command line, with a reason when that fails: a missing or
// unreadable file, an empty file, data no codec understands, or a JPEG cut short.
#pragma once

#include <opencv2/core.hpp>

#include <filesystem>
#include <string>

namespace lumigrab::cli {

// The picture as three 8-bit channels (BGR), turned upright by its EXIF orientation; empty
// with the reason in `error` when it cannot be used.
cv::Mat LoadInputImage(const std::filesystem::path& path, std::string& error);

}  // namespace lumigrab::cli
