#include "imaging/DocumentCut.h"

#include "imaging/ExchangeImage.h"
#include "imaging/Perspective.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

namespace lumigrab {
namespace {

// The cut's own value of pi, kept so cuts stay identical to earlier ones.
constexpr double kCutPi = 3.14159;
// Rows per stripe: small enough for the coordinate maps to stay in cache, many enough
// stripes to share the work between cores.
constexpr int kStripeRows = 32;

struct Turn {
    float cosine;
    float sine;
    cv::Size size;
};

// Which way to turn the rectangle upright and how large the result is: the turn is never
// more than 45 degrees, width and height swap when the rectangle stands closer to upright
// on its other side.
Turn UprightTurn(const cv::RotatedRect& rect) {
    double angle = rect.angle;
    int width = static_cast<int>(rect.size.width);
    int height = static_cast<int>(rect.size.height);
    if (std::abs(angle) > 45) {
        angle = angle > 45 ? angle - 90 : angle + 90;
        std::swap(width, height);
    }
    const double radians = angle * kCutPi / 180.0;
    return {static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians)),
            cv::Size(width, height)};
}

// Fills rows [top, bottom) of the cut: source coordinates per output pixel, bilinear
// sampling with black outside, then white wherever the source point lies off the frame.
// The float coordinates are turned into cv::remap's fixed-point form (1/32 pixel) with
// cv::convertMaps, the same rounding remap applies to float maps itself.
void CutStripe(const cv::Mat& image, const cv::RotatedRect& rect, const Turn& turn, int top,
               int bottom, cv::Mat& out) {
    const int width = turn.size.width;
    const int rows = bottom - top;
    cv::Mat mapX(rows, width, CV_32F);
    cv::Mat mapY(rows, width, CV_32F);
    const float cx = rect.center.x;
    const float cy = rect.center.y;
    const int halfWidth = width / 2;
    const int halfHeight = turn.size.height / 2;
    for (int r = 0; r < rows; ++r) {
        float* xs = mapX.ptr<float>(r);
        float* ys = mapY.ptr<float>(r);
        const float dy = static_cast<float>(top + r - halfHeight);
        for (int j = 0; j < width; ++j) {
            const float dx = static_cast<float>(j - halfWidth);
            xs[j] = turn.cosine * dx - turn.sine * dy + cx;
            ys[j] = turn.sine * dx + turn.cosine * dy + cy;
        }
    }
    cv::Mat whole, fraction;
    cv::convertMaps(mapX, mapY, whole, fraction, CV_16SC2);
    cv::Mat target = out.rowRange(top, bottom);
    cv::remap(image, target, whole, fraction, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());

    // Source coordinates change monotonically along a row, so the pixels whose source lies
    // on the frame form one run; everything before and after it turns white.
    const float maxX = static_cast<float>(image.cols - 1);
    const float maxY = static_cast<float>(image.rows - 1);
    const size_t pixelBytes = out.elemSize();
    for (int r = 0; r < rows; ++r) {
        const float* xs = mapX.ptr<float>(r);
        const float* ys = mapY.ptr<float>(r);
        const auto onFrame = [&](int j) {
            return xs[j] >= 0 && xs[j] <= maxX && ys[j] >= 0 && ys[j] <= maxY;
        };
        int first = 0;
        while (first < width && !onFrame(first))
            ++first;
        int last = width - 1;
        while (last >= first && !onFrame(last))
            --last;
        uchar* row = target.ptr<uchar>(r);
        std::fill_n(row, first * pixelBytes, uchar{255});
        std::fill_n(row + (last + 1) * pixelBytes, (width - last - 1) * pixelBytes, uchar{255});
    }
}

// True when no source point of the cut can land on the frame (then every pixel is white and
// the coordinates need not be formed; far-away rectangles would overflow them).
bool WhollyOffFrame(const cv::Mat& image, const cv::RotatedRect& rect) {
    const cv::Rect2f bounds = rect.boundingRect2f();
    constexpr float kSlack = 2;  // grid rounding
    return bounds.x > image.cols + kSlack || bounds.y > image.rows + kSlack ||
           bounds.x + bounds.width < -kSlack || bounds.y + bounds.height < -kSlack;
}

bool FiniteRect(const cv::RotatedRect& r) {
    return std::isfinite(r.center.x) && std::isfinite(r.center.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height) && std::isfinite(r.angle);
}

}  // namespace

static cv::Mat CutUpright(const cv::Mat& image, const cv::RotatedRect& rect) {
    if (!IsExchangeImage(image) || !FiniteRect(rect))
        return {};
    if (rect.size.width < 1 || rect.size.height < 1)
        return {};
    // Larger than any frame can hold: refuse rather than allocate without bound.
    constexpr float kMaxSide = std::numeric_limits<short>::max();
    if (rect.size.width > kMaxSide || rect.size.height > kMaxSide)
        return {};

    const Turn turn = UprightTurn(rect);
    if (WhollyOffFrame(image, rect))
        return cv::Mat(turn.size, image.type(), cv::Scalar::all(255));
    cv::Mat out(turn.size, image.type());
    const int stripes = (turn.size.height + kStripeRows - 1) / kStripeRows;
    cv::parallel_for_(cv::Range(0, stripes), [&](const cv::Range& range) {
        for (int s = range.start; s < range.end; ++s) {
            const int top = s * kStripeRows;
            CutStripe(image, rect, turn, top, std::min(top + kStripeRows, turn.size.height), out);
        }
    });
    return out;
}

bool CropCustomBox(const cv::Mat& image, const cv::Rect& box, std::vector<cv::Mat>& out) {
    if (image.empty())
        return false;
    // 64-bit sums: a box far outside the frame must not wrap around into it.
    const long long left = std::max<long long>(box.x, 0);
    const long long top = std::max<long long>(box.y, 0);
    const long long right =
        std::min<long long>(static_cast<long long>(box.x) + box.width, image.cols);
    const long long bottom =
        std::min<long long>(static_cast<long long>(box.y) + box.height, image.rows);
    if (right - left <= 0 || bottom - top <= 0)
        return false;
    const cv::Rect clamped(static_cast<int>(left), static_cast<int>(top),
                           static_cast<int>(right - left), static_cast<int>(bottom - top));
    out.push_back(image(clamped).clone());
    return true;
}

cv::Mat CutDetectedDocument(const cv::Mat& source, const cv::Mat& companion,
                            const cv::RotatedRect& rect, bool deformation) {
    const cv::Mat& target = companion.empty() ? source : companion;
    if (!deformation)
        return CutRotatedRect(target, rect);
    return WarpPerspectiveCut(target, BuildPerspective(source, rect));
}

cv::Mat CutRotatedRect(const cv::Mat& image, const cv::RotatedRect& rect) {
    try {
        return CutUpright(image, rect);
    } catch (const std::exception&) {  // out of memory for a huge rectangle
        return {};
    }
}

}  // namespace lumigrab
