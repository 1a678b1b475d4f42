/*
 * Implements both moment normalizers. FindMomentBox sums the intensities onto columns and rows,
 * and AxisFromProjection turns each sum into a box and centroid. Each Normalize then sets the box
 * or output size, and Render builds one list of sample positions per axis through the quadratic
 * map and remaps the source through them before the brightness is evened out. Output positions
 * outside the drawn span are mapped to kOutside, so remap fills them with background.
 */
#include "recognition/MomentNormalizers.h"

#include "recognition/InkBrightness.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace lumigrab::ocr {

namespace {

// Far outside any image: remap gives background there.
constexpr float kOutside = -1.0e6f;

double Root(double moment, double weight) {
    // A side with no ink gets a deviation of zero, and the half-pixel minimum applied by the
    // caller takes over.
    return weight > 0.0 ? std::sqrt(moment / weight) : 0.0;
}

// Box of one axis from the ink's projection onto it.
MomentAxis AxisFromProjection(const std::vector<double>& projection) {
    double total = 0.0;
    double first = 0.0;
    for (std::size_t i = 0; i < projection.size(); ++i) {
        total += projection[i];
        // Pixel i is weighted at its centre, i + 0.5.
        first += (i + 0.5) * projection[i];
    }
    // The callers reach here only with ink, so total is positive.
    const double centroid = first / total;
    double lowMoment = 0.0, lowWeight = 0.0, highMoment = 0.0, highWeight = 0.0;
    for (std::size_t i = 0; i < projection.size(); ++i) {
        const double d = i + 0.5 - centroid;
        if (d < 0) {
            lowMoment += d * d * projection[i];
            lowWeight += projection[i];
        } else if (d > 0) {
            highMoment += d * d * projection[i];
            highWeight += projection[i];
        }
    }
    const double low = std::max(2.0 * Root(lowMoment, lowWeight), 0.5);
    const double high = std::max(2.0 * Root(highMoment, highWeight), 0.5);
    // Example: centroid 10.3, low deviation 2 and high deviation 1.5 give start round(6.3) = 6 and
    // end round(13.3) = 13, so the length is 7.
    const double start = std::round(centroid - low);
    return MomentAxis{start, std::round(centroid + high) - start, centroid};
}

// Widens `box` around its centre to `length`; the centroid stays where it is.
void Widen(MomentAxis& box, double length) {
    // Example: widening length 7 to 10 moves start 1.5 to the left, leaving the centre where it
    // was.
    box.start += (box.length - length) / 2.0;
    box.length = length;
}

// Source coordinates (pixel-centre convention) of the output positions of one axis.
std::vector<float> AxisSamples(const MomentAxis& box, double outStart, double outLength) {
    // Example: a centroid at 0.6 of the box gives a = -0.4 and b = 1.4, and q(0.5) = -0.1 + 0.7 =
    // 0.6.
    const double relative = std::clamp((box.centroid - box.start) / box.length, 0.25, 0.75);
    const double a = 2.0 - 4.0 * relative;
    const double b = 4.0 * relative - 1.0;
    std::vector<float> samples(CBiMomentNormalizerImp::kSide, kOutside);
    for (int i = 0; i < CBiMomentNormalizerImp::kSide; ++i) {
        // u is the fraction along the drawn output span; positions outside it keep kOutside.
        const double u = (i + 0.5 - outStart) / outLength;
        if (u < 0.0 || u >= 1.0)
            continue;
        // Subtracting 0.5 turns the pixel-centre coordinate into remap's, in which pixel i's
        // centre lies at i.
        samples[i] = static_cast<float>(box.start + box.length * (a * u * u + b * u) - 0.5);
    }
    return samples;
}

}  // namespace

bool CBiMomentNormalizerImp::FindMomentBox(const TplMatrix& image, MomentBox& box) {
    const int h = image.Rows();
    const int w = image.Cols();
    std::vector<double> columns(w, 0.0);
    std::vector<double> rows(h, 0.0);
    bool ink = false;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const double v = image.U8()[static_cast<std::size_t>(r) * w + c];
            columns[c] += v;
            rows[r] += v;
            ink = ink || v != 0.0;
        }
    }
    if (!ink)
        return false;
    box.x = AxisFromProjection(columns);
    box.y = AxisFromProjection(rows);
    return true;
}

TplMatrix CBiMomentNormalizerImp::Render(const TplMatrix& image, const MomentBox& box, double left,
                                         double width, double top, double height) {
    const std::vector<float> xs = AxisSamples(box.x, left, width);
    const std::vector<float> ys = AxisSamples(box.y, top, height);
    cv::Mat mapX(kSide, kSide, CV_32F);
    cv::Mat mapY(kSide, kSide, CV_32F);
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            // A sample is drawn only when both its column and its row fall in the span.
            const bool inside = xs[c] != kOutside && ys[r] != kOutside;
            mapX.at<float>(r, c) = inside ? xs[c] : kOutside;
            mapY.at<float>(r, c) = inside ? ys[r] : kOutside;
        }
    }
    TplMatrix result(kTplUInt8, kSide, kSide);
    const cv::Mat source(image.Rows(), image.Cols(), CV_8UC1,
                         const_cast<std::uint8_t*>(image.U8()));
    cv::Mat output(kSide, kSide, CV_8UC1, result.U8());
    // BORDER_CONSTANT with 0 makes every sample outside the source, kOutside included, black;
    // output wraps result's buffer.
    cv::remap(source, output, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
    NormalizeInkBrightness(output);
    return result;
}

TplMatrix CBiMomentNormalizerImp::Normalize(const TplMatrix& image) const {
    MomentBox box;
    // An image that is not 8-bit or has no ink gives a fresh kSide square.
    if (image.Type() != kTplUInt8 || !FindMomentBox(image, box))
        return TplMatrix(kTplUInt8, kSide, kSide);
    const double side = std::max(box.x.length, box.y.length);
    Widen(box.x, side);
    Widen(box.y, side);
    return Render(image, box, 0.0, kSide, 0.0, kSide);
}

TplMatrix CB2MomentNormalizerImp::Normalize(const TplMatrix& image) const {
    MomentBox box;
    if (image.Type() != kTplUInt8 || !FindMomentBox(image, box))
        return TplMatrix(kTplUInt8, kSide, kSide);
    const double ratio =
        std::min(box.x.length, box.y.length) / std::max(box.x.length, box.y.length);
    // Example: ratio 0.5 gives sqrt(sin(pi/4)) ≈ 0.841, a short side of about 53.8 of 64; ratio 1
    // gives the full 64.
    const double shortSide = kSide * std::sqrt(std::sin(std::numbers::pi / 2.0 * ratio));
    const double width = box.x.length >= box.y.length ? kSide : shortSide;
    const double height = box.x.length >= box.y.length ? shortSide : kSide;
    // The short side is centred: (64 - 53.8) / 2 ≈ 5.1 on each side in the example above.
    return Render(image, box, (kSide - width) / 2.0, width, (kSide - height) / 2.0, height);
}

}  // namespace lumigrab::ocr
