// The one way the station reads pictures from files, for every command and the file camera.
// The format is recognised by content, among the formats promised only (JPEG, PNG, TIFF, BMP,
// GIF, WebP, PNM, Sun raster, TGA); the picture's size is checked against the pixel limit from
// its header before anything is decoded; JPEG data that is damaged or cut short is refused.
//
// Thread rule: reentrant.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace lumigrab {

enum class ImageChannels {
    Bgr,  // always three 8-bit channels; grey and one-bit pictures expanded
    Own,  // one 8-bit channel for grey and one-bit pictures, three (BGR) for colour ones
};

// The picture in `data`, upright by its EXIF orientation, with 8-bit samples (16-bit ones are
// scaled down, alpha dropped, one-bit black 0 and white 255). Empty with the reason when the
// data is not one of the formats read, is damaged, or exceeds the pixel limit.
cv::Mat DecodeImageData(std::span<const std::uint8_t> data, ImageChannels channels,
                        std::string& reason);

// The same for a file; the reason does not name the file.
cv::Mat LoadImageFile(const std::filesystem::path& path, ImageChannels channels,
                      std::string& reason);

// LoadImageFile with one's own channels; `error`, when given, names the file and the reason.
cv::Mat ReadImageFileChannels(const std::filesystem::path& path, std::string* error = nullptr);

// LoadImageFile with three channels; `error`, when given, names the file and the reason.
cv::Mat ReadImageFile(const std::filesystem::path& path, std::string* error = nullptr);

// An in-memory picture in the reader's terms: 8-bit samples, alpha dropped, the channel count
// `channels` asks for.
cv::Mat ToReadChannels(const cv::Mat& image, ImageChannels channels);

}  // namespace lumigrab
