#include "imaging/Merge.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <system_error>

namespace lumigrab {
namespace {

void SetError(std::string* error, const std::filesystem::path& path, const std::string& reason) {
    if (error)
        *error = path.string() + ": " + reason;
}

// Eight bits per sample whatever the file stored: 16-bit samples are scaled down.
cv::Mat ToEightBit(const cv::Mat& image) {
    if (image.depth() == CV_8U)
        return image;
    cv::Mat eight;
    const double scale = image.depth() == CV_16U ? 1.0 / 257.0 : 1.0;
    image.convertTo(eight, CV_8U, scale);
    return eight;
}

cv::Mat DropAlpha(const cv::Mat& image) {
    if (image.channels() != 4)
        return image;
    cv::Mat bgr;
    cv::cvtColor(image, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

cv::Mat ToBgr(const cv::Mat& image) {
    if (image.empty() || image.channels() != 1)
        return image;
    cv::Mat bgr;
    cv::cvtColor(image, bgr, cv::COLOR_GRAY2BGR);
    return bgr;
}

cv::Mat ToPageChannels(const cv::Mat& bgr, int colorMode) {
    if (colorMode != kMergeColorGray && colorMode != kMergeColorBlackWhite)
        return bgr;
    cv::Mat grey;
    // The system's gray conversion applies the RGB weights to the BGR data.
    cv::cvtColor(bgr, grey, cv::COLOR_RGB2GRAY);
    if (colorMode == kMergeColorBlackWhite) {
        cv::threshold(grey, grey, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    }
    return grey;
}

}  // namespace

cv::Mat ReadImageFileChannels(const std::filesystem::path& path, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        SetError(error, path, ec ? ec.message() : "no such file");
        return {};
    }
    cv::Mat image;
    try {
        // One-bit files arrive as 0 (black) and 255 (white) grey values.
        image = cv::imread(path.string(), cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR);
    } catch (const cv::Exception& e) {
        SetError(error, path, e.err);
        return {};
    }
    if (image.empty()) {
        SetError(error, path, "not a readable image file");
        return {};
    }
    return DropAlpha(ToEightBit(image));
}

cv::Mat ReadImageFile(const std::filesystem::path& path, std::string* error) {
    return ToBgr(ReadImageFileChannels(path, error));
}

cv::Mat ComposeMergedPage(const cv::Mat& first, const cv::Mat& second, bool vertical, int gap,
                          int colorMode) {
    gap = std::max(gap, 0);
    const cv::Mat a = ToPageChannels(ToBgr(DropAlpha(first)), colorMode);
    const cv::Mat b = ToPageChannels(ToBgr(DropAlpha(second)), colorMode);
    const cv::Size size = vertical ? cv::Size(std::max(a.cols, b.cols), a.rows + gap + b.rows)
                                   : cv::Size(a.cols + gap + b.cols, std::max(a.rows, b.rows));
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
    const cv::Mat a = ReadImageFile(first, error);
    if (a.empty())
        return {};
    const cv::Mat b = ReadImageFile(second, error);
    if (b.empty())
        return {};
    const cv::Mat page = ComposeMergedPage(a, b, vertical, gap, colorMode);
    return colorMode == kMergeColorBlackWhite ? writer.WriteBilevelTif(page, base, error)
                                              : writer.WriteJpeg(page, base, error);
}

}  // namespace lumigrab
