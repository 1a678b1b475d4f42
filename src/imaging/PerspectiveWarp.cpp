// The frame warped onto the upright page. The same rule as cv::warpPerspective with bilinear
// interpolation and a black border (positions in 1/32 pixel, the four neighbours weighted by
// their share, neighbours off the frame black), in a third of its time on colour frames:
// OpenCV computes every position in double precision and samples three-channel pixels one
// channel at a time. Here the positions of a row are computed eight at a time in single
// precision (they differ from OpenCV's by a 1/32 pixel step in rare places) and a colour
// pixel is sampled in one go.
#include "imaging/Perspective.h"

#include "imaging/CpuClones.h"
#include "imaging/ExchangeImage.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumigrab {
namespace {

constexpr int kFractionBits = 5;  // positions in 1/32 pixel
constexpr int kFraction = (1 << kFractionBits) - 1;
constexpr int kUnit = 1 << kFractionBits;
constexpr int kWeightBits = 2 * kFractionBits;  // the four weights add up to 1 << kWeightBits
constexpr int kHalf = 1 << (kWeightBits - 1);
constexpr int kLanes = 8;
constexpr int kStripeRows = 16;

using Floats = float __attribute__((vector_size(kLanes * sizeof(float))));
using Ints = int __attribute__((vector_size(kLanes * sizeof(int))));

// The source positions (1/32 pixel) of the pixels of output row y, for width pixels rounded up
// to a multiple of kLanes. inverse maps output to source (row-major 3 x 3).
LUMIGRAB_BUILD_FOR_EACH_CPU
void SourcePositions(const double* inverse, int y, int width, int* xs, int* ys) {
    // A scalar added to a vector stands for itself in every lane.
    const Floats none = {};
    const Floats x0 = none + static_cast<float>(inverse[1] * y + inverse[2]);
    const Floats y0 = none + static_cast<float>(inverse[4] * y + inverse[5]);
    const Floats w0 = none + static_cast<float>(inverse[7] * y + inverse[8]);
    const Floats mx = none + static_cast<float>(inverse[0]);
    const Floats my = none + static_cast<float>(inverse[3]);
    const Floats mw = none + static_cast<float>(inverse[6]);
    const Floats unit = none + static_cast<float>(kUnit);
    // Far beyond the frame every position is as good as another; the comparisons also send a
    // point at infinity (NaN) off the frame.
    const Floats low = none - 1e9f, high = none + 1e9f;
    Floats lane;
    for (int k = 0; k < kLanes; ++k)
        lane[k] = static_cast<float>(k);
    for (int x = 0; x < width; x += kLanes) {
        const Floats column = lane + static_cast<float>(x);
        const Floats w = w0 + mw * column;
        const Floats scale = w != none ? unit / w : none;
        Floats fx = (x0 + mx * column) * scale + 0.5f;
        Floats fy = (y0 + my * column) * scale + 0.5f;
        fx = fx > low ? fx : low;
        fx = fx < high ? fx : high;
        fy = fy > low ? fy : low;
        fy = fy < high ? fy : high;
        // Rounded to the nearest step: truncated, then one down where that went up.
        Ints ix = __builtin_convertvector(fx, Ints);
        Ints iy = __builtin_convertvector(fy, Ints);
        ix += __builtin_convertvector(ix, Floats) > fx;
        iy += __builtin_convertvector(iy, Floats) > fy;
        std::memcpy(xs + x, &ix, sizeof ix);
        std::memcpy(ys + x, &iy, sizeof iy);
    }
}

// One pixel anywhere: each neighbour on the frame adds its share, the others are black.
void SampleNearBorder(const cv::Mat& image, int x, int y, uchar* out) {
    const int sx = x >> kFractionBits, sy = y >> kFractionBits;
    const int ax = x & kFraction, ay = y & kFraction;
    const int weights[4] = {(kUnit - ax) * (kUnit - ay), ax * (kUnit - ay), (kUnit - ax) * ay,
                            ax * ay};
    const int channels = image.channels();
    int sums[3] = {kHalf, kHalf, kHalf};
    for (int k = 0; k < 4; ++k) {
        const int px = sx + (k & 1), py = sy + (k >> 1);
        if (px < 0 || py < 0 || px >= image.cols || py >= image.rows)
            continue;
        const uchar* p = image.ptr<uchar>(py) + px * channels;
        for (int c = 0; c < channels; ++c)
            sums[c] += p[c] * weights[k];
    }
    for (int c = 0; c < channels; ++c)
        out[c] = static_cast<uchar>(sums[c] >> kWeightBits);
}

#if defined(__SSE2__)
// A colour pixel whose neighbours and the two bytes after them lie on the frame: both rows'
// two pixels blended across, then the two rows blended down, all channels at once.
inline void SampleColourInside(const uchar* p, size_t step, int ax, int ay, uchar* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i upper =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    const __m128i lower =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + step)), zero);
    // Down first: at most 255 * 32, within 16 bits.
    const __m128i down =
        _mm_add_epi16(_mm_mullo_epi16(upper, _mm_set1_epi16(static_cast<short>(kUnit - ay))),
                      _mm_mullo_epi16(lower, _mm_set1_epi16(static_cast<short>(ay))));
    // Each channel of the left pixel beside the same channel of the right one, then across.
    const __m128i pairs = _mm_unpacklo_epi16(down, _mm_srli_si128(down, 6));
    const __m128i across = _mm_madd_epi16(pairs, _mm_set1_epi32((ax << 16) | (kUnit - ax)));
    __m128i value = _mm_srli_epi32(_mm_add_epi32(across, _mm_set1_epi32(kHalf)), kWeightBits);
    value = _mm_packs_epi32(value, value);
    value = _mm_packus_epi16(value, value);
    const int bytes = _mm_cvtsi128_si32(value);
    std::memcpy(out, &bytes, 2);
    out[2] = static_cast<uchar>(bytes >> 16);
}
#endif

void WarpRow(const cv::Mat& image, const int* xs, const int* ys, uchar* out, int width) {
    const int channels = image.channels();
#if defined(__SSE2__)
    if (channels == 3) {
        // Eight bytes are read from each row: the two pixels and two bytes beyond them. The
        // frame's fields are copied first: stores through bytes could change them, as far as
        // the compiler knows, and would reload them for every pixel.
        const uchar* const data = image.data;
        const size_t step = image.step;
        const bool roomy = image.cols >= 3 && image.rows >= 2;
        const unsigned lastX = static_cast<unsigned>(image.cols - 3);
        const unsigned lastY = static_cast<unsigned>(image.rows - 2);
        for (int x = 0; x < width; ++x) {
            const int sx = xs[x] >> kFractionBits, sy = ys[x] >> kFractionBits;
            if (roomy && static_cast<unsigned>(sx) <= lastX && static_cast<unsigned>(sy) <= lastY) {
                SampleColourInside(data + sy * step + 3 * sx, step, xs[x] & kFraction,
                                   ys[x] & kFraction, out + 3 * x);
            } else {
                SampleNearBorder(image, xs[x], ys[x], out + 3 * x);
            }
        }
        return;
    }
#endif
    for (int x = 0; x < width; ++x)
        SampleNearBorder(image, xs[x], ys[x], out + channels * x);
}

}  // namespace

cv::Mat WarpPerspectiveCut(const cv::Mat& image, const PerspectiveCut& cut) {
    if (!IsExchangeImage(image) || cut.transform.empty() || cut.size.width < 1 ||
        cut.size.height < 1) {
        return {};
    }
    cv::Mat out;
    try {
        cv::Matx33d inverse;
        cv::invert(cut.transform, inverse);  // a singular transform gives zeros, as OpenCV's
        out.create(cut.size, image.type());
        const int width = cut.size.width;
        const int padded = (width + kLanes - 1) / kLanes * kLanes;
        const int stripes = (cut.size.height + kStripeRows - 1) / kStripeRows;
        cv::parallel_for_(cv::Range(0, stripes), [&](const cv::Range& range) {
            std::vector<int> xs(padded), ys(padded);
            const int bottom = std::min(range.end * kStripeRows, cut.size.height);
            for (int y = range.start * kStripeRows; y < bottom; ++y) {
                SourcePositions(inverse.val, y, padded, xs.data(), ys.data());
                WarpRow(image, xs.data(), ys.data(), out.ptr<uchar>(y), width);
            }
        });
    } catch (const std::exception&) {  // out of memory for a huge output size
        out.release();
    }
    return out;
}

}  // namespace lumigrab
