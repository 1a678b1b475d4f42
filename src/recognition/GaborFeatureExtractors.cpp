/*
 * Computes Gabor features of an 8-bit character image. For each orientation and wavelength it
 * builds an even and an odd kernel, filters the image as floats and pools the response over a zone
 * grid with Gaussian weights. GaborWavelengths parses the wavelength list from the extractor's
 * name, and both FromName makers accept only a list it returns. The magnitude extractor pools the
 * combined even and odd response; the B extractor pools the positive and negative halves of the
 * even response separately. ForEachKernel fixes the output order, orientation outer and wavelength
 * inner, and kernels are built anew on every Extract call.
 */
#include "recognition/GaborFeatureExtractors.h"

#include "recognition/OcrComplex.h"
#include "recognition/ZoneGrid.h"

#include <opencv2/imgproc.hpp>

#include <charconv>
#include <cmath>
#include <numbers>

namespace lumigrab::ocr {

namespace {

constexpr int kOrientations = 4;
constexpr int kZoneWidening = 2;
constexpr int kMinWavelength = 2;
constexpr int kMaxWavelength = 64;
constexpr int kMaxWavelengthCount = 16;

// Reads an unsigned decimal integer that fills `text`.
std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    // from_chars for an int accepts a leading '-', hence the separate check; it accepts no '+' or
    // leading space, and an empty text fails with an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        text.front() == '-')
        return std::nullopt;
    return value;
}

struct GaborKernels {
    cv::Mat even, odd;
};

GaborKernels MakeKernels(int wavelength, double orientation) {
    const double sigma = wavelength / 2.0;
    // The side is always 2 * wavelength + 1, which is odd, so there is a centre pixel. Wavelength
    // 4 gives sigma 2, side 9 and half 4; wavelength 8 gives sigma 4, side 17 and half 8.
    const int side = static_cast<int>(std::floor(4.0 * sigma + 1.0));
    const int half = side / 2;
    const double cosT = std::cos(orientation);
    const double sinT = std::sin(orientation);
    std::vector<double> envelope(static_cast<std::size_t>(side) * side);
    std::vector<CComplex<double>> carrier(envelope.size());
    double envelopeSum = 0.0;
    double weightedCosine = 0.0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * side + x;
            const double dx = x - half;
            const double dy = y - half;
            envelope[i] = std::exp(-(dx * dx + dy * dy) / (2.0 * sigma * sigma));
            // The phase advances along the orientation's direction, completing one period every
            // `wavelength` pixels.
            carrier[i] = CComplex<double>::Polar(2.0 * std::numbers::pi * (dx * cosT + dy * sinT) /
                                                 wavelength);
            envelopeSum += envelope[i];
            weightedCosine += envelope[i] * carrier[i].re;
        }
    }
    // This is the mean cosine under the envelope; subtracting it below makes the even kernel sum
    // to zero. The odd kernel needs no such step: the envelope is symmetric about the centre and
    // the sine changes sign there, so its values cancel in pairs.
    const double meanCosine = weightedCosine / envelopeSum;
    GaborKernels kernels{cv::Mat(side, side, CV_32F), cv::Mat(side, side, CV_32F)};
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * side + x;
            // Dividing by envelopeSum makes the envelope weights sum to 1 over the kernel.
            const double g = envelope[i] / envelopeSum;
            kernels.even.at<float>(y, x) = static_cast<float>(g * (carrier[i].re - meanCosine));
            kernels.odd.at<float>(y, x) = static_cast<float>(g * carrier[i].im);
        }
    }
    return kernels;
}

double OrientationAngle(int index) {
    return index * std::numbers::pi / kOrientations;
}

cv::Mat Filtered(const cv::Mat& image, const cv::Mat& kernel) {
    cv::Mat response;
    // filter2D correlates without flipping the kernel, reads zeros outside the image and returns
    // an image of the input's size. The even kernel is symmetric, so a flip would change nothing;
    // the odd kernel's sign drops out of a magnitude.
    cv::filter2D(image, response, CV_32F, kernel, cv::Point(-1, -1), 0.0, cv::BORDER_CONSTANT);
    return response;
}

cv::Mat AsFloatImage(const TplMatrix& image) {
    // Wraps the pixels without copying, with rows taken as lying end to end. convertTo writes a
    // new float matrix, so nothing is written through the const_cast.
    cv::Mat pixels(image.Rows(), image.Cols(), CV_8UC1, const_cast<std::uint8_t*>(image.U8()));
    cv::Mat floats;
    pixels.convertTo(floats, CV_32F);
    return floats;
}

// Gaussian weights of one zone band along an axis of `length` pixels: the band widened by 2
// on both sides and cut at the image, centred on the band.
struct BandWeights {
    int start = 0;
    std::vector<double> weights;
};

BandWeights WeightsOfBand(int band, int bandSize, int length) {
    BandWeights b;
    // With bandSize 4 on a length of 32, band 0 covers pixels 0 to 5, centred at 1.5, and band 7
    // covers pixels 26 to 31: the widening is cut at each image edge. The deviation is 2.
    b.start = std::max(0, band * bandSize - kZoneWidening);
    const int end = std::min(length, (band + 1) * bandSize + kZoneWidening);
    const double centre = (band + 0.5) * bandSize - 0.5;
    const double deviation = bandSize / 2.0;
    for (int i = b.start; i < end; ++i) {
        const double d = (i - centre) / deviation;
        b.weights.push_back(std::exp(-0.5 * d * d));
    }
    return b;
}

// Writes the 64 pooled zone values of `response` to `out`.
void PoolZones(const cv::Mat& response, const ZoneGrid& grid, float* out) {
    for (int zr = 0; zr < grid.rows; ++zr) {
        const BandWeights rows = WeightsOfBand(zr, grid.bandHeight, response.rows);
        for (int zc = 0; zc < grid.cols; ++zc) {
            const BandWeights cols = WeightsOfBand(zc, grid.bandWidth, response.cols);
            double sum = 0.0;
            for (std::size_t i = 0; i < rows.weights.size(); ++i) {
                const float* line = response.ptr<float>(rows.start + static_cast<int>(i));
                for (std::size_t j = 0; j < cols.weights.size(); ++j)
                    sum += rows.weights[i] * cols.weights[j] * line[cols.start + j];
            }
            // Zones are laid out row by row, so zone (zr, zc) is value zr * cols + zc of the
            // block.
            out[zr * grid.cols + zc] = static_cast<float>(sum);
        }
    }
}

// Calls filterAndPool(kernels, out) for every orientation and wavelength, in the features'
// order (orientation, then wavelength); each call fills the next `blockSize` values of `out`.
template <typename FilterAndPool>
void ForEachKernel(const std::vector<int>& wavelengths, float* out, int blockSize,
                   FilterAndPool&& filterAndPool) {
    for (int o = 0; o < kOrientations; ++o) {
        for (const int lambda : wavelengths) {
            // Each pair of kernels is built, used by the callback, then discarded.
            filterAndPool(MakeKernels(lambda, OrientationAngle(o)), out);
            out += blockSize;
        }
    }
}

}  // namespace

std::optional<std::vector<int>> GaborWavelengths(std::string_view name) {
    int first = 4;
    int step = 2;
    int last = 8;
    // A name of up to 4 characters, such as "GAB" or "GBF", keeps the default 4:2:8.
    if (name.size() > 4) {
        const std::size_t colon = name.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        // The numbers are read after the first ':'. "GAB:4:2:8" gives rest "4:2:8", colons at 1
        // and 3, and the numbers 4, 2 and 8. A fourth field, as in "4:2:8:9", leaves "8:9"
        // unreadable.
        std::string_view rest = name.substr(colon + 1);
        const std::size_t second = rest.find(':');
        const std::size_t third =
            second == std::string_view::npos ? second : rest.find(':', second + 1);
        if (third == std::string_view::npos)
            return std::nullopt;
        const auto a = WholeNumber(rest.substr(0, second));
        const auto b = WholeNumber(rest.substr(second + 1, third - second - 1));
        const auto c = WholeNumber(rest.substr(third + 1));
        if (!a || !b || !c)
            return std::nullopt;
        first = *a;
        step = *b;
        last = *c;
    }
    // 4:2:8 passes and gives 4, 6 and 8; 2:1:64 would give 63 wavelengths and fails the count
    // limit. With first at least 2 and last at most 64, every wavelength produced lies in that
    // range.
    if (step < 1 || first < kMinWavelength || last > kMaxWavelength || last < first ||
        (last - first) / step + 1 > kMaxWavelengthCount)
        return std::nullopt;
    std::vector<int> wavelengths;
    for (int lambda = first; lambda <= last; lambda += step)
        wavelengths.push_back(lambda);
    return wavelengths;
}

std::unique_ptr<CFeatureExtractor> CGaborMagFeatureExtractorImp::FromName(std::string_view name) {
    auto wavelengths = GaborWavelengths(name);
    if (!wavelengths)
        return nullptr;
    return std::make_unique<CGaborMagFeatureExtractorImp>(std::move(*wavelengths));
}

TplMatrix CGaborMagFeatureExtractorImp::Extract(const TplMatrix& image, int) const {
    const ZoneGrid grid(image.Rows(), image.Cols());
    const int count = static_cast<int>(wavelengths_.size());
    // The length depends only on the grid and the wavelength count, so an image that is not
    // filtered still gives a vector of the same size.
    TplMatrix feature(kTplFloat32, 1, grid.Count() * kOrientations * count);
    if (grid.Empty() || image.Type() != kTplUInt8)
        return feature;
    const cv::Mat pixels = AsFloatImage(image);
    ForEachKernel(
        wavelengths_, feature.F32(), grid.Count(), [&](const GaborKernels& kernels, float* out) {
            cv::Mat magnitude;
            // Per pixel, the square root of even squared plus odd squared.
            cv::magnitude(Filtered(pixels, kernels.even), Filtered(pixels, kernels.odd), magnitude);
            PoolZones(magnitude, grid, out);
        });
    return feature;
}

std::unique_ptr<CFeatureExtractor> CGaborBFeatureExtractorImp::FromName(std::string_view name) {
    auto wavelengths = GaborWavelengths(name);
    // The default 4:2:8 gives exactly 3 wavelengths and is accepted.
    if (!wavelengths || wavelengths->size() > kMaxWavelengths)
        return nullptr;
    return std::make_unique<CGaborBFeatureExtractorImp>(std::move(*wavelengths));
}

TplMatrix CGaborBFeatureExtractorImp::Extract(const TplMatrix& image, int) const {
    const ZoneGrid grid(image.Rows(), image.Cols());
    // Sized for three wavelengths whatever the list holds: 4 orientations times 3 wavelengths
    // times 2 signs gives 24 blocks of grid.Count() values. A shorter list leaves the tail
    // unwritten.
    TplMatrix feature(kTplFloat32, 1, grid.Count() * kOrientations * kMaxWavelengths * 2);
    if (grid.Empty() || image.Type() != kTplUInt8)
        return feature;
    const cv::Mat pixels = AsFloatImage(image);
    // Each kernel fills 2 * grid.Count() values. With 2 wavelengths, the blocks of orientation 1
    // start right after the 4 blocks of orientation 0, not at an offset sized for three
    // wavelengths.
    ForEachKernel(wavelengths_, feature.F32(), 2 * grid.Count(),
                  [&](const GaborKernels& kernels, float* out) {
                      const cv::Mat even = Filtered(pixels, kernels.even);
                      // The max with 0 keeps the positive responses; applied to -even, it gives
                      // the absolute values of the negative ones, pooled into the following block.
                      PoolZones(cv::max(even, 0.0f), grid, out);
                      PoolZones(cv::max(-even, 0.0f), grid, out + grid.Count());
                  });
    return feature;
}

}  // namespace lumigrab::ocr
