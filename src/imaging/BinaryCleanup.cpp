#include "imaging/BinaryCleanup.h"

#include "imaging/PageImage.h"

#include <opencv2/imgproc.hpp>

#include <array>
#include <vector>

namespace lumigrab {
namespace {

// Speck search states: a dark pixel is either not yet seen, part of the component being
// collected, or known to belong to a component of at least the speck size.
enum SpeckState : uchar { kUnseen = 0, kLarge = 1, kCollecting = 2 };

// Collects the dark component of `seed` until it reaches `size` pixels or touches a component
// already known to be large. Components below the size are whitened; the others are marked
// large, so no pixel is collected twice and the work stays linear in the image size.
void ClearSpeckAt(cv::Mat& image, cv::Mat& state, cv::Point seed, int size,
                  std::vector<cv::Point>& collected, std::vector<cv::Point>& stack) {
    collected.clear();
    stack.clear();
    state.at<uchar>(seed) = kCollecting;
    collected.push_back(seed);
    stack.push_back(seed);
    bool large = static_cast<int>(collected.size()) >= size;
    while (!large && !stack.empty()) {
        const cv::Point p = stack.back();
        stack.pop_back();
        for (int dy = -1; dy <= 1 && !large; ++dy) {
            const int y = p.y + dy;
            if (y < 0 || y >= image.rows)
                continue;
            const uchar* pixels = image.ptr<uchar>(y);
            uchar* states = state.ptr<uchar>(y);
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = p.x + dx;
                if (x < 0 || x >= image.cols || pixels[x] >= kDarkLevel)
                    continue;
                if (states[x] == kLarge) {
                    large = true;
                    break;
                }
                if (states[x] != kUnseen)
                    continue;
                states[x] = kCollecting;
                collected.emplace_back(x, y);
                stack.emplace_back(x, y);
                if (static_cast<int>(collected.size()) >= size) {
                    large = true;
                    break;
                }
            }
        }
    }
    for (const cv::Point& p : collected) {
        if (large) {
            state.at<uchar>(p) = kLarge;
        } else {
            image.at<uchar>(p) = 255;
        }
    }
}

}  // namespace

bool RemoveSpecks(cv::Mat& image, int size) {
    if (!IsGrayImage(image))
        return false;
    if (size <= 0)
        return true;
    cv::Mat state = cv::Mat::zeros(image.size(), CV_8UC1);
    std::vector<cv::Point> collected, stack;
    collected.reserve(size);
    for (int y = 0; y < image.rows; ++y) {
        const uchar* pixels = image.ptr<uchar>(y);
        const uchar* states = state.ptr<uchar>(y);
        for (int x = 0; x < image.cols; ++x) {
            if (pixels[x] < kDarkLevel && states[x] == kUnseen) {
                ClearSpeckAt(image, state, cv::Point(x, y), size, collected, stack);
            }
        }
    }
    return true;
}

namespace {

// Marks (255) the black pixels joined to the image border through black pixels outside
// `inner`. Returns an empty matrix when nothing is marked.
cv::Mat BorderBlackMask(const cv::Mat& image, const cv::Rect& inner) {
    // floodFill's mask is one pixel larger on every side; non-zero mask pixels stop the fill,
    // so the inner rectangle is pre-set to 1 and the fill writes 255.
    cv::Mat fillMask = cv::Mat::zeros(image.rows + 2, image.cols + 2, CV_8UC1);
    fillMask(inner + cv::Point(1, 1)).setTo(1);
    constexpr int kFlags = 8 | cv::FLOODFILL_MASK_ONLY | (255 << 8);
    int marked = 0;
    auto floodFrom = [&](int x, int y) {
        if (image.at<uchar>(y, x) == 0 && fillMask.at<uchar>(y + 1, x + 1) == 0) {
            marked += cv::floodFill(image, fillMask, cv::Point(x, y), cv::Scalar(), nullptr,
                                    cv::Scalar(), cv::Scalar(), kFlags);
        }
    };
    for (int x = 0; x < image.cols; ++x) {
        floodFrom(x, 0);
        floodFrom(x, image.rows - 1);
    }
    for (int y = 0; y < image.rows; ++y) {
        floodFrom(0, y);
        floodFrom(image.cols - 1, y);
    }
    if (marked == 0)
        return {};
    cv::Mat mask;
    cv::compare(fillMask(cv::Rect(1, 1, image.cols, image.rows)), 255, mask, cv::CMP_EQ);
    return mask;
}

// The part of the mask padded by `pad` white pixels on every side that lies in `area`
// (given in padded coordinates).
cv::Mat PaddedPart(const cv::Mat& mask, int pad, const cv::Rect& area) {
    cv::Mat part(area.size(), CV_8UC1, cv::Scalar(255));
    const cv::Rect inMask = (area - cv::Point(pad, pad)) & cv::Rect(0, 0, mask.cols, mask.rows);
    if (!inMask.empty()) {
        mask(inMask).copyTo(part(inMask + cv::Point(pad, pad) - area.tl()));
    }
    return part;
}

// Opening of the mask with an ellipse of `size`, as if it lay in the middle of a white image
// `size` pixels larger on every side; computed only on the band outside `inner`, the only
// place the mask can be non-zero, with enough context around each strip to be exact there.
void OpenBorderMask(cv::Mat& mask, const cv::Rect& inner, int size) {
    const int pad = size;
    const cv::Rect padded(0, 0, mask.cols + 2 * pad, mask.rows + 2 * pad);
    const cv::Rect innerPadded = inner + cv::Point(pad, pad);
    const std::array<cv::Rect, 4> strips = {
        cv::Rect(0, 0, padded.width, innerPadded.y),
        cv::Rect(0, innerPadded.br().y, padded.width, padded.height - innerPadded.br().y),
        cv::Rect(0, innerPadded.y, innerPadded.x, innerPadded.height),
        cv::Rect(innerPadded.br().x, innerPadded.y, padded.width - innerPadded.br().x,
                 innerPadded.height)};
    const cv::Mat ellipse = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(size, size));
    // An opening looks at most one kernel size away (erosion, then dilation).
    const int context = size;
    cv::Mat opened = cv::Mat::zeros(mask.size(), CV_8UC1);
    for (const cv::Rect& strip : strips) {
        const cv::Rect target =
            (strip - cv::Point(pad, pad)) & cv::Rect(0, 0, mask.cols, mask.rows);
        if (target.empty() || cv::countNonZero(mask(target)) == 0)
            continue;
        const cv::Rect area =
            (strip + cv::Size(2 * context, 2 * context) - cv::Point(context, context)) & padded;
        cv::Mat part = PaddedPart(mask, pad, area);
        cv::morphologyEx(part, part, cv::MORPH_OPEN, ellipse, cv::Point(-1, -1), 1,
                         cv::BORDER_CONSTANT);
        part(target + cv::Point(pad, pad) - area.tl()).copyTo(opened(target));
    }
    mask = opened;
}

}  // namespace

bool ClearBorderBlack(cv::Mat& image, double marginFraction, int size) {
    if (!IsGrayImage(image))
        return false;
    const int marginY = static_cast<int>(image.rows * marginFraction);
    const int marginX = static_cast<int>(image.cols * marginFraction);
    const cv::Rect inner(marginX, marginY, image.cols - 2 * marginX, image.rows - 2 * marginY);
    cv::Mat mask = BorderBlackMask(image, inner);
    if (mask.empty())
        return true;
    OpenBorderMask(mask, inner, size);
    cv::bitwise_or(image, mask, image);
    return true;
}

}  // namespace lumigrab
