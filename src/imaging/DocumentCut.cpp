#include "imaging/DocumentCut.h"

#include "imaging/ExchangeImage.h"
#include "imaging/Perspective.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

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
void CutStripe(const cv::Mat& image, const cv::RotatedRect& rect, const Turn& turn, int top,
               int bottom, cv::Mat& out) {
    const int width = turn.size.width;
    cv::Mat mapX(bottom - top, width, CV_32F);
    cv::Mat mapY(bottom - top, width, CV_32F);
    const float cx = rect.center.x;
    const float cy = rect.center.y;
    const int halfWidth = width / 2;
    const int halfHeight = turn.size.height / 2;
    for (int i = top; i < bottom; ++i) {
        float* xs = mapX.ptr<float>(i - top);
        float* ys = mapY.ptr<float>(i - top);
        const float dy = static_cast<float>(i - halfHeight);
        for (int j = 0; j < width; ++j) {
            const float dx = static_cast<float>(j - halfWidth);
            xs[j] = turn.cosine * dx - turn.sine * dy + cx;
            ys[j] = turn.sine * dx + turn.cosine * dy + cy;
        }
    }
    cv::Mat target = out.rowRange(top, bottom);
    cv::remap(image, target, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());

    const float maxX = static_cast<float>(image.cols - 1);
    const float maxY = static_cast<float>(image.rows - 1);
    const size_t pixelBytes = out.elemSize();
    for (int i = 0; i < target.rows; ++i) {
        const float* xs = mapX.ptr<float>(i);
        const float* ys = mapY.ptr<float>(i);
        uchar* row = target.ptr<uchar>(i);
        for (int j = 0; j < width; ++j) {
            if (xs[j] < 0 || xs[j] > maxX || ys[j] < 0 || ys[j] > maxY) {
                std::fill_n(row + j * pixelBytes, pixelBytes, uchar{255});
            }
        }
    }
}

bool FiniteRect(const cv::RotatedRect& r) {
    return std::isfinite(r.center.x) && std::isfinite(r.center.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height) && std::isfinite(r.angle);
}

}  // namespace

cv::Mat CutRotatedRect(const cv::Mat& image, const cv::RotatedRect& rect) {
    if (!IsExchangeImage(image) || !FiniteRect(rect))
        return {};
    if (rect.size.width < 1 || rect.size.height < 1)
        return {};
    // Larger than any frame can hold: refuse rather than allocate without bound.
    constexpr float kMaxSide = std::numeric_limits<short>::max();
    if (rect.size.width > kMaxSide || rect.size.height > kMaxSide)
        return {};

    const Turn turn = UprightTurn(rect);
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

}  // namespace lumigrab
