/*
 * Reads two picture files, scales both down together when their shared page would exceed the pixel
 * limit, converts them to the page's channels and places them on a white canvas, then hands the
 * page to the writer that the colour mode picks. MergeImages runs the whole path.
 * ComposeMergedPage and MergeScaleForLimit do the layout without touching files. WriteSinglePage
 * sends a lone picture through the same channel conversion and writer.
 */
#include "imaging/Merge.h"

#include "imaging/PixelLimit.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace lumigrab {
namespace {

// The size both pictures give on one page.
cv::Size CanvasSize(cv::Size a, cv::Size b, bool vertical, int gap) {
    // Example: vertical, 1000x600 and 800x500 with gap 20 give 1000x1120; the narrower picture
    // leaves white beside it.
    return vertical ? cv::Size(std::max(a.width, b.width), a.height + gap + b.height)
                    : cv::Size(a.width + gap + b.width, std::max(a.height, b.height));
}

cv::Mat Scaled(const cv::Mat& image, double scale) {
    // A scale of 1 or more never enlarges; the returned Mat shares the input's pixels.
    if (scale >= 1.0)
        return image;
    // The casts truncate, and the floor of 1 keeps a tiny scale from giving an empty size, e.g. 3
    // * 0.2 = 0.6 becomes 1.
    const cv::Size size(std::max(1, static_cast<int>(image.cols * scale)),
                        std::max(1, static_cast<int>(image.rows * scale)));
    cv::Mat scaled;
    cv::resize(image, scaled, size, 0, 0, cv::INTER_AREA);
    return scaled;
}

cv::Mat ToPageChannels(const cv::Mat& bgr, int colorMode) {
    if (colorMode != kMergeColorGray && colorMode != kMergeColorBlackWhite)
        return bgr;
    cv::Mat grey;
    // The system's gray conversion applies the RGB weights to the BGR data.
    cv::cvtColor(bgr, grey, cv::COLOR_RGB2GRAY);
    if (colorMode == kMergeColorBlackWhite) {
        // With THRESH_OTSU the 0 passed as threshold is ignored; the level comes from this
        // picture's own histogram.
        cv::threshold(grey, grey, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    }
    return grey;
}

std::filesystem::path WritePage(const cv::Mat& page, const std::filesystem::path& base,
                                int colorMode, const IMergeWriter& writer, std::string* error) {
    return colorMode == kMergeColorBlackWhite ? writer.WriteBilevelTif(page, base, error)
                                              : writer.WriteJpeg(page, base, error);
}

}  // namespace

double MergeScaleForLimit(cv::Size first, cv::Size second, bool vertical, int gap) {
    const cv::Size canvas = CanvasSize(first, second, vertical, std::max(gap, 0));
    if (WithinPixelLimit(canvas.width, canvas.height))
        return 1.0;
    // Example: a canvas with four times the allowed pixels gets sqrt(1/4) = 0.5 from the area
    // term; a side term wins instead when one side alone is too long.
    const double pixels = static_cast<double>(canvas.width) * canvas.height;
    return std::min({std::sqrt(static_cast<double>(kMaxImagePixels) / pixels),
                     static_cast<double>(kMaxImageSide) / canvas.width,
                     static_cast<double>(kMaxImageSide) / canvas.height});
}

cv::Mat ComposeMergedPage(const cv::Mat& first, const cv::Mat& second, bool vertical, int gap,
                          int colorMode) {
    gap = std::max(gap, 0);
    const double scale = MergeScaleForLimit(first.size(), second.size(), vertical, gap);
    // The gap shrinks with the pictures to keep its proportion; the cast truncates, e.g. 15 * 0.5
    // gives 7.
    gap = static_cast<int>(gap * scale);
    const cv::Mat a =
        ToPageChannels(ToReadChannels(Scaled(first, scale), ImageChannels::Bgr), colorMode);
    const cv::Mat b =
        ToPageChannels(ToReadChannels(Scaled(second, scale), ImageChannels::Bgr), colorMode);
    const cv::Size size = CanvasSize(a.size(), b.size(), vertical, gap);
    // Both pictures went through the same conversions, so b has the page's type for copyTo; the
    // white fill covers the gap and any area the smaller picture leaves.
    cv::Mat page(size, a.type(), cv::Scalar::all(255));
    a.copyTo(page(cv::Rect(0, 0, a.cols, a.rows)));
    const cv::Point secondAt = vertical ? cv::Point(0, a.rows + gap) : cv::Point(a.cols + gap, 0);
    b.copyTo(page(cv::Rect(secondAt, b.size())));
    return page;
}

std::filesystem::path MergeImages(const std::filesystem::path& first,
                                  const std::filesystem::path& second,
                                  const std::filesystem::path& base, bool vertical, int gap,
                                  int colorMode, const IMergeWriter& writer, std::string* error) {
    if (first.empty() || second.empty() || base.empty()) {
        if (error)
            *error = "merge needs two image files and an output name";
        return {};
    }
    // The second file is read only after the first has been read successfully.
    const cv::Mat a = ReadImageFile(first, error);
    if (a.empty())
        return {};
    const cv::Mat b = ReadImageFile(second, error);
    if (b.empty())
        return {};
    return WritePage(ComposeMergedPage(a, b, vertical, gap, colorMode), base, colorMode, writer,
                     error);
}

std::filesystem::path WriteSinglePage(const std::filesystem::path& file,
                                      const std::filesystem::path& base, int colorMode,
                                      const IMergeWriter& writer, std::string* error) {
    const cv::Mat image = ReadImageFile(file, error);
    if (image.empty())
        return {};
    return WritePage(ToPageChannels(image, colorMode), base, colorMode, writer, error);
}

}  // namespace lumigrab
