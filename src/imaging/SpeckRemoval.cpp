#include "imaging/BinaryCleanup.h"

#include "imaging/PageImage.h"

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace lumigrab {
namespace {

// What is known of a dark pixel: not yet seen, being collected, belonging to a component of at
// least the speck size, or belonging to a component that crosses into another row stripe.
enum SpeckState : uchar { kUnseen = 0, kCollecting = 1, kLarge = 2, kCrossing = 3 };

// The state of every pixel in two bits. Rows start on whole bytes, so row stripes never share
// one.
class StatePlane {
public:
    void Reset(cv::Size size) {
        stride_ = (static_cast<size_t>(size.width) + 3) / 4;
        bytes_.resize(stride_ * size.height);
    }
    void ClearRows(cv::Range rows) {
        std::memset(bytes_.data() + stride_ * rows.start, 0, stride_ * rows.size());
    }
    SpeckState Get(int x, int y) const {
        return SpeckState((bytes_[stride_ * y + x / 4] >> Shift(x)) & 3);
    }
    void Set(int x, int y, SpeckState state) {
        uchar& byte = bytes_[stride_ * y + x / 4];
        byte = static_cast<uchar>((byte & ~(3 << Shift(x))) | (state << Shift(x)));
    }
    SpeckState Get(cv::Point p) const { return Get(p.x, p.y); }
    void Set(cv::Point p, SpeckState state) { Set(p.x, p.y, state); }

private:
    static int Shift(int x) { return 2 * (x & 3); }
    size_t stride_ = 0;
    std::vector<uchar> bytes_;
};

// Finds and whitens the specks whose pixels lie within a band of rows. Components that reach
// beyond the band are left for a final pass over the whole image. Components are collected only
// until they reach the speck size or touch a pixel already known to be large, and every pixel is
// collected once, so the work stays linear in the image size.
class SpeckFinder {
public:
    SpeckFinder(cv::Mat& image, StatePlane& state, int size, cv::Range rows)
        : image_(image), state_(state), size_(size), rows_(rows) {}

    void ScanRows() {
        for (int y = rows_.start; y < rows_.end; ++y)
            ScanRow(y);
    }

    // Collects the component of `seed` and settles it.
    void Settle(cv::Point seed) {
        collected_.clear();
        stack_.clear();
        const SpeckState outcome = Collect(seed);
        for (const cv::Point& p : collected_) {
            if (outcome == kUnseen) {
                image_.at<uchar>(p) = 255;
            } else {
                state_.Set(p, outcome);
            }
        }
        if (outcome == kCrossing)
            crossing_.insert(crossing_.end(), collected_.begin(), collected_.end());
    }

    const std::vector<cv::Point>& Crossing() const { return crossing_; }

private:
    void ScanRow(int y) {
        const uchar* pixels = image_.ptr<uchar>(y);
        const int cols = image_.cols;
        for (int x = NextDark(pixels, 0, cols); x < cols; x = NextDark(pixels, x + 1, cols))
            Visit(x, y);
    }

    // The first dark pixel at or after `from`, or `cols`: a vector of pixels at a time, as most
    // of a page is white.
    static int NextDark(const uchar* pixels, int from, int cols) {
        int x = from;
#if CV_SIMD
        const cv::v_uint8 darkLevel = cv::vx_setall_u8(kDarkLevel);
        for (; x + cv::v_uint8::nlanes <= cols; x += cv::v_uint8::nlanes) {
            const cv::v_uint8 dark = cv::vx_load(pixels + x) < darkLevel;
            if (cv::v_check_any(dark))
                return x + cv::v_scan_forward(dark);
        }
#endif
        while (x < cols && pixels[x] >= kDarkLevel)
            ++x;
        return x;
    }

    // A dark pixel next to one already known to be in a large or a crossing component (to its
    // left or above: those are settled by now) belongs to that component; only the others
    // need a search. Inside text strokes that is nearly every pixel.
    void Visit(int x, int y) {
        if (image_.at<uchar>(y, x) >= kDarkLevel)
            return;
        if (state_.Get(x, y) != kUnseen)
            return;
        // Along a stroke the pixel to the left usually says it already.
        if (x > 0 && state_.Get(x - 1, y) == kLarge) {
            state_.Set(x, y, kLarge);
            return;
        }
        SpeckState known = kUnseen;
        auto learn = [&](int nx, int ny) {
            if (nx < 0 || nx >= image_.cols || ny < rows_.start)
                return;
            const SpeckState neighbour = state_.Get(nx, ny);
            if (neighbour == kLarge || (neighbour == kCrossing && known == kUnseen))
                known = neighbour;
        };
        learn(x - 1, y);
        learn(x - 1, y - 1);
        learn(x, y - 1);
        learn(x + 1, y - 1);
        if (known == kUnseen) {
            Settle(cv::Point(x, y));
            return;
        }
        state_.Set(x, y, known);
        if (known == kCrossing)
            crossing_.emplace_back(x, y);
    }

    // Returns kUnseen for a complete speck (fewer than size pixels), kLarge or kCrossing.
    // Only rows of the band are read, so stripes never touch each other's pixels; a component
    // on the first or last row of a band may continue beyond it and is left for later.
    SpeckState Collect(cv::Point seed) {
        if (const SpeckState taken = Take(seed); taken != kCollecting)
            return taken;
        while (!stack_.empty()) {
            const cv::Point p = stack_.back();
            stack_.pop_back();
            for (int y = std::max(rows_.start, p.y - 1); y <= std::min(rows_.end - 1, p.y + 1);
                 ++y) {
                const uchar* pixels = image_.ptr<uchar>(y);
                for (int x = std::max(0, p.x - 1); x <= std::min(image_.cols - 1, p.x + 1); ++x) {
                    if (pixels[x] >= kDarkLevel)
                        continue;
                    const SpeckState state = state_.Get(x, y);
                    if (state == kCollecting)
                        continue;
                    if (state != kUnseen)
                        return state;
                    if (const SpeckState taken = Take(cv::Point(x, y)); taken != kCollecting) {
                        return taken;
                    }
                }
            }
        }
        return kUnseen;
    }

    // Adds a pixel to the component: kCollecting to go on, kLarge once the component has
    // reached the speck size, kCrossing on an edge row of the band.
    SpeckState Take(cv::Point p) {
        state_.Set(p, kCollecting);
        collected_.push_back(p);
        stack_.push_back(p);
        if ((p.y == rows_.start && p.y > 0) || (p.y == rows_.end - 1 && rows_.end < image_.rows)) {
            return kCrossing;
        }
        return static_cast<int>(collected_.size()) < size_ ? kCollecting : kLarge;
    }

    cv::Mat& image_;
    StatePlane& state_;
    const int size_;
    const cv::Range rows_;
    std::vector<cv::Point> collected_, stack_, crossing_;
};

}  // namespace

bool RemoveSpecks(cv::Mat& image, int size) {
    if (!IsGrayImage(image))
        return false;
    if (size <= 0)
        return true;
    // Row stripes run in parallel; a component reaching into another stripe is settled
    // afterwards over the whole image, where a pixel known to be large stays known.
    // The state plane is kept per thread between calls: fresh pages cost more here than the
    // scan over them. Every stripe clears its own rows. The workers reach the calling thread's
    // plane through the reference (under its own name each would get its own).
    thread_local StatePlane keptState;
    StatePlane& state = keptState;
    state.Reset(image.size());
    const int stripes = std::clamp(image.rows / 64, 1, std::max(1, cv::getNumThreads()));
    std::vector<std::vector<cv::Point>> crossing(stripes);
    cv::parallel_for_(cv::Range(0, stripes), [&](const cv::Range& range) {
        for (int s = range.start; s < range.end; ++s) {
            const cv::Range rows(image.rows * s / stripes, image.rows * (s + 1) / stripes);
            state.ClearRows(rows);
            SpeckFinder finder(image, state, size, rows);
            finder.ScanRows();
            crossing[s] = finder.Crossing();
        }
    });
    if (stripes == 1)
        return true;
    for (const auto& points : crossing) {
        for (const cv::Point& p : points)
            state.Set(p, kUnseen);
    }
    SpeckFinder whole(image, state, size, cv::Range(0, image.rows));
    for (const auto& points : crossing) {
        for (const cv::Point& p : points) {
            if (image.at<uchar>(p) < kDarkLevel && state.Get(p) == kUnseen)
                whole.Settle(p);
        }
    }
    return true;
}

}  // namespace lumigrab
