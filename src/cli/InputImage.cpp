/*
 * LoadInputImage reads the whole file into memory and decodes it with OpenCV. It checks first for
 * a folder, an open or read error, an empty file and a JPEG cut short, so each failure gets its
 * own reason.
 */
#include "cli/InputImage.h"

#include <opencv2/imgcodecs.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace lumigrab::cli {
namespace {

// Looks for the JPEG start-of-image marker FF D8 followed by the FF that begins the next marker.
bool IsJpeg(const std::vector<uchar>& data) {
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// A complete JPEG ends with the end-of-image marker; some writers pad after it.
bool HasJpegEnd(const std::vector<uchar>& data) {
    // Trailing zero bytes are skipped before the end marker is checked, and the loop always keeps
    // at least two bytes. For example, data ending FF D9 00 00 passes, while data ending FF D8 00
    // fails.
    size_t end = data.size();
    while (end > 2 && data[end - 1] == 0)
        --end;
    return end >= 4 && data[end - 2] == 0xFF && data[end - 1] == 0xD9;
}

}  // namespace

cv::Mat LoadInputImage(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "is a folder, not an image file";
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return {};
    }
    const std::vector<uchar> data((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "read error";
        return {};
    }
    if (data.empty()) {
        error = "empty file";
        return {};
    }
    if (IsJpeg(data) && !HasJpegEnd(data)) {
        error = "truncated JPEG data";
        return {};
    }
    cv::Mat image;
    try {
        // imdecode may throw a cv::Exception on malformed data; its message then becomes the
        // reason.
        image = cv::imdecode(data, cv::IMREAD_COLOR);
    } catch (const cv::Exception& e) {
        error = e.err;
        return {};
    }
    // A decode that yields no pixels is treated as unreadable, so callers can rely on a non-empty
    // picture.
    if (image.empty() || image.cols < 1 || image.rows < 1) {
        error = "not an image file this program can read, or an image without pixels";
        return {};
    }
    return image;
}

}  // namespace lumigrab::cli
