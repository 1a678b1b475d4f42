// Two-in-one merge: two captured image files placed on one page, one above the other or side by
// side, then written through the capture writers (a JPEG, or a one-bit TIF in black-and-white
// mode), e.g. both sides of an identity card on one sheet.
//
// Thread rule: reentrant; the functions keep no state.
#pragma once

#include <opencv2/core.hpp>

#include <filesystem>
#include <string>

namespace lumigrab {

// The writers a merged page goes through. The output module's ImageFileWriter implements it with
// the capture's JPEG quality and resolution; imaging itself never writes files.
class IMergeWriter {
public:
    virtual ~IMergeWriter() = default;
    // Both return the written path (base + ".jpg" / ".tif") or an empty path, and then say why in
    // `error` when it is given.
    virtual std::filesystem::path WriteJpeg(const cv::Mat& image, const std::filesystem::path& base,
                                            std::string* error) const = 0;
    virtual std::filesystem::path WriteBilevelTif(const cv::Mat& image,
                                                  const std::filesystem::path& base,
                                                  std::string* error) const = 0;
};

// Colour modes of the `COLOR` setting that matter here.
inline constexpr int kMergeColorGray = 1;
inline constexpr int kMergeColorBlackWhite = 2;

// Loads an image file with 8-bit samples in its own channel count: one for grey and one-bit files
// (one-bit black as 0, white as 255), three (BGR) for colour; an alpha channel is dropped and
// 16-bit samples are scaled down. Empty when the file cannot be read as an image; then `error`,
// when given, names the file and the reason.
cv::Mat ReadImageFileChannels(const std::filesystem::path& path, std::string* error = nullptr);

// Loads an image file as three 8-bit channels (BGR); grey and one-bit files are expanded, one-bit
// black as 0 and white as 255. Empty when the file cannot be read as an image; then `error`, when
// given, names the file and the reason.
cv::Mat ReadImageFile(const std::filesystem::path& path, std::string* error = nullptr);

// The merged page: `first` at the top-left, `second` below it (vertical) or to its right, `gap`
// white pixels between them (a negative gap counts as 0), the rest of the canvas white. Grey
// (colorMode 1) and black-and-white (2) pages have one channel; black-and-white pages are
// binarised per source with Otsu's threshold.
cv::Mat ComposeMergedPage(const cv::Mat& first, const cv::Mat& second, bool vertical, int gap,
                          int colorMode);

// Reads both files, composes them and writes the page to `base` + ".tif" (black-and-white mode)
// or `base` + ".jpg" (otherwise). Returns the written path, or an empty path when a path is
// missing, a file cannot be read or the write fails (`error` then says which and why).
std::filesystem::path MergeImages(const std::filesystem::path& first,
                                  const std::filesystem::path& second,
                                  const std::filesystem::path& base, bool vertical, int gap,
                                  int colorMode, const IMergeWriter& writer,
                                  std::string* error = nullptr);

}  // namespace lumigrab
