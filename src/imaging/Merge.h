// Two-in-one merge: two captured image files placed on one page, one above the other or side by
// side, then written through the capture writers (a JPEG, or a one-bit TIF in black-and-white
// mode), e.g. both sides of an identity card on one sheet.
//
// Thread rule: reentrant; the functions keep no state.
#pragma once

#include "imaging/ImageFileReader.h"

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

// The factor both pictures and the gap are scaled by so that the merged page stays within the
// pixel limit (and so can be read back): 1 when it fits as it is.
double MergeScaleForLimit(cv::Size first, cv::Size second, bool vertical, int gap);

// The merged page: `first` at the top-left, `second` below it (vertical) or to its right, `gap`
// white pixels between them (a negative gap counts as 0), the rest of the canvas white. Grey
// (colorMode 1) and black-and-white (2) pages have one channel; black-and-white pages are
// binarised per source with Otsu's threshold. A page that would exceed the pixel limit is
// composed from both pictures scaled down by MergeScaleForLimit.
cv::Mat ComposeMergedPage(const cv::Mat& first, const cv::Mat& second, bool vertical, int gap,
                          int colorMode);

// Reads `file` and writes it alone as a merged page would be written (colour mode, format and
// writer of the merge): the page of a picture left without a partner. Returns the written path or
// an empty path (`error` then says why).
std::filesystem::path WriteSinglePage(const std::filesystem::path& file,
                                      const std::filesystem::path& base, int colorMode,
                                      const IMergeWriter& writer, std::string* error = nullptr);

// Reads both files, composes them and writes the page to `base` + ".tif" (black-and-white mode)
// or `base` + ".jpg" (otherwise). Returns the written path, or an empty path when a path is
// missing, a file cannot be read or the write fails (`error` then says which and why).
std::filesystem::path MergeImages(const std::filesystem::path& first,
                                  const std::filesystem::path& second,
                                  const std::filesystem::path& base, bool vertical, int gap,
                                  int colorMode, const IMergeWriter& writer,
                                  std::string* error = nullptr);

}  // namespace lumigrab
