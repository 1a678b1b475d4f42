#include "imaging/BinaryCleanup.h"

#include "imaging/PageImage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace lumigrab {
namespace {

// The mask of black border regions, kept only for the band outside the inner rectangle (the
// only place it can be marked): four pieces, top and bottom full width, left and right between
// them.
class BorderBand {
public:
    BorderBand(const cv::Size& size, const cv::Rect& inner) : inner_(inner), width_(size.width) {
        pieces_ = {cv::Rect(0, 0, size.width, inner.y),
                   cv::Rect(0, inner.br().y, size.width, size.height - inner.br().y),
                   cv::Rect(0, inner.y, inner.x, inner.height),
                   cv::Rect(inner.br().x, inner.y, size.width - inner.br().x, inner.height)};
        for (size_t i = 0; i < pieces_.size(); ++i) {
            masks_[i] = cv::Mat::zeros(pieces_[i].size(), CV_8UC1);
        }
    }

    // The mask byte of (x, y), or null inside the inner rectangle.
    uchar* At(int x, int y) {
        size_t piece;
        if (y < inner_.y) {
            piece = 0;
        } else if (y >= inner_.br().y) {
            piece = 1;
        } else if (x < inner_.x) {
            piece = 2;
        } else if (x >= inner_.br().x) {
            piece = 3;
        } else {
            return nullptr;
        }
        return masks_[piece].ptr<uchar>(y - pieces_[piece].y) + (x - pieces_[piece].x);
    }

    // The runs of band pixels along row y, as [start, end) column ranges: the whole row above and
    // below the inner rectangle, the parts left and right of it beside it. Mask bytes along a run
    // are contiguous.
    struct RowRuns {
        std::array<cv::Range, 2> runs;
        int count = 0;
        const cv::Range* begin() const { return runs.data(); }
        const cv::Range* end() const { return runs.data() + count; }
    };
    RowRuns Runs(int y) const {
        RowRuns row;
        if (y < inner_.y || y >= inner_.br().y) {
            row.runs[row.count++] = cv::Range(0, width_);
            return row;
        }
        if (inner_.x > 0)
            row.runs[row.count++] = cv::Range(0, inner_.x);
        if (inner_.br().x < width_)
            row.runs[row.count++] = cv::Range(inner_.br().x, width_);
        return row;
    }

    // Copies the mask of `area` (image coordinates, within the image) into `out` at `at`;
    // the inner rectangle reads as 0.
    void CopyTo(const cv::Rect& area, cv::Mat& out, cv::Point at) const {
        out(cv::Rect(at, area.size())).setTo(0);
        for (size_t i = 0; i < pieces_.size(); ++i) {
            const cv::Rect overlap = area & pieces_[i];
            if (overlap.empty())
                continue;
            masks_[i](overlap - pieces_[i].tl()).copyTo(out(overlap - area.tl() + at));
        }
    }

    const std::array<cv::Rect, 4>& Pieces() const { return pieces_; }

private:
    cv::Rect inner_;
    int width_;
    std::array<cv::Rect, 4> pieces_;
    std::array<cv::Mat, 4> masks_;
};

// Marks (255) the black pixels joined to the image border through black pixels of the band.
// Returns whether anything was marked. Filled a row run at a time: each run of unmarked black
// band pixels is marked whole, and the runs it touches on the rows above and below (diagonal
// neighbours included) are queued by one pixel each.
bool MarkBorderBlack(const cv::Mat& image, BorderBand& band) {
    std::vector<cv::Point> seeds;
    bool marked = false;
    auto fillable = [](const uchar* pixels, const uchar* marks, int x, int start) {
        return pixels[x] == 0 && marks[x - start] == 0;
    };
    auto fillFrom = [&](int x, int y) {
        seeds.emplace_back(x, y);
        while (!seeds.empty()) {
            const cv::Point seed = seeds.back();
            seeds.pop_back();
            for (const cv::Range& run : band.Runs(seed.y)) {
                if (seed.x < run.start || seed.x >= run.end)
                    continue;
                const uchar* pixels = image.ptr<uchar>(seed.y);
                uchar* marks = band.At(run.start, seed.y);
                if (!fillable(pixels, marks, seed.x, run.start))
                    continue;
                int left = seed.x, right = seed.x + 1;
                while (left > run.start && fillable(pixels, marks, left - 1, run.start))
                    --left;
                while (right < run.end && fillable(pixels, marks, right, run.start))
                    ++right;
                std::memset(marks + (left - run.start), 255, right - left);
                marked = true;
                for (const int y : {seed.y - 1, seed.y + 1}) {
                    if (y < 0 || y >= image.rows)
                        continue;
                    const uchar* nextPixels = image.ptr<uchar>(y);
                    for (const cv::Range& next : band.Runs(y)) {
                        const uchar* nextMarks = band.At(next.start, y);
                        bool previous = false;
                        for (int nx = std::max(left - 1, next.start);
                             nx < std::min(right + 1, next.end); ++nx) {
                            const bool here = fillable(nextPixels, nextMarks, nx, next.start);
                            if (here && !previous)
                                seeds.emplace_back(nx, y);
                            previous = here;
                        }
                    }
                }
            }
        }
    };
    for (int x = 0; x < image.cols; ++x) {
        fillFrom(x, 0);
        fillFrom(x, image.rows - 1);
    }
    for (int y = 0; y < image.rows; ++y) {
        fillFrom(0, y);
        fillFrom(image.cols - 1, y);
    }
    return marked;
}

// Opening of a 0/255 mask with a kernel whose rows are contiguous runs (an ellipse), the
// same as cv::morphologyEx(MORPH_OPEN, BORDER_CONSTANT) with the default border (outside
// counts as set for the erosion and as unset for the dilation), but on run lengths: a pixel
// survives the erosion when, on every kernel row, the set run through it reaches the row's
// left and right extent; the dilation uses the distance to the nearest eroded pixel the same
// way. A few compares per kernel row instead of one per kernel element.
void OpenBinaryMask(cv::Mat& mask, const cv::Mat& kernel) {
    struct KernelRow {
        int dy, left, right;
    };
    std::vector<KernelRow> kernelRows;
    const cv::Point centre(kernel.cols / 2, kernel.rows / 2);
    for (int i = 0; i < kernel.rows; ++i) {
        int first = -1, last = -1;
        for (int j = 0; j < kernel.cols; ++j) {
            if (kernel.at<uchar>(i, j) == 0)
                continue;
            if (first < 0)
                first = j;
            last = j;
        }
        if (first >= 0)
            kernelRows.push_back({i - centre.y, centre.x - first, last - centre.x});
    }
    const int rows = mask.rows, cols = mask.cols;
    constexpr uint16_t kFar = UINT16_MAX;
    // Per pixel, runs to the left and right: for the erosion the length of the set run ending
    // there, for the dilation the distance to the nearest set pixel.
    cv::Mat toLeft(rows, cols, CV_16UC1), toRight(rows, cols, CV_16UC1);
    auto measureRuns = [&](const cv::Mat& source, bool setRuns, const std::vector<bool>* needed) {
        // Beyond the edges the run goes on for ever: set for the erosion, unset (far from
        // any set pixel) for the dilation.
        auto next = [setRuns](uint32_t run, bool set) -> uint32_t {
            return set == setRuns ? std::min<uint32_t>(run + 1, kFar) : 0;
        };
        for (int y = 0; y < rows; ++y) {
            if (needed != nullptr && !(*needed)[y])
                continue;
            const uchar* in = source.ptr<uchar>(y);
            uint16_t* left = toLeft.ptr<uint16_t>(y);
            uint16_t* right = toRight.ptr<uint16_t>(y);
            // Rows of one value (most rows of a sparse mask) have one run throughout.
            const bool anySet = std::memchr(in, 255, cols) != nullptr;
            const bool anyUnset = std::memchr(in, 0, cols) != nullptr;
            if (!anySet || !anyUnset) {
                const uint16_t run = anySet == setRuns ? kFar : 0;
                std::fill(left, left + cols, run);
                std::fill(right, right + cols, run);
                continue;
            }
            uint32_t run = kFar;
            for (int x = 0; x < cols; ++x)
                left[x] = static_cast<uint16_t>(run = next(run, in[x] != 0));
            run = kFar;
            for (int x = cols - 1; x >= 0; --x) {
                right[x] = static_cast<uint16_t>(run = next(run, in[x] != 0));
            }
        }
    };
    // Erosion: per output row, AND of one test per kernel row (rows outside pass), the widest
    // kernel rows first, stopping as soon as nothing in the row is left. Sparse masks mostly
    // end after the first test.
    std::sort(kernelRows.begin(), kernelRows.end(), [](const KernelRow& a, const KernelRow& b) {
        return a.left + a.right > b.left + b.right;
    });
    cv::Mat eroded(rows, cols, CV_8UC1);
    std::vector<bool> erodedRowSet(rows, false);
    measureRuns(mask, true, nullptr);
    for (int y = 0; y < rows; ++y) {
        uchar* __restrict result = eroded.ptr<uchar>(y);
        std::fill(result, result + cols, 255);
        bool any = true;
        for (const KernelRow& k : kernelRows) {
            const int sy = y + k.dy;
            if (sy < 0 || sy >= rows)
                continue;
            const uint16_t* __restrict left = toLeft.ptr<uint16_t>(sy);
            const uint16_t* __restrict right = toRight.ptr<uint16_t>(sy);
            const uint16_t a = static_cast<uint16_t>(k.left), b = static_cast<uint16_t>(k.right);
            uchar remaining = 0;
            for (int x = 0; x < cols; ++x) {
                result[x] &= static_cast<uchar>(-((left[x] > a) & (right[x] > b)));
                remaining |= result[x];
            }
            any = remaining != 0;
            if (!any)
                break;
        }
        erodedRowSet[y] = any;
    }
    // Dilation: per output row, OR of one test per kernel row whose eroded row has anything
    // (rows outside fail).
    measureRuns(eroded, false, &erodedRowSet);
    for (int y = 0; y < rows; ++y) {
        uchar* __restrict result = mask.ptr<uchar>(y);
        std::fill(result, result + cols, 0);
        for (const KernelRow& k : kernelRows) {
            const int sy = y + k.dy;
            if (sy < 0 || sy >= rows || !erodedRowSet[sy])
                continue;
            const uint16_t* __restrict left = toLeft.ptr<uint16_t>(sy);
            const uint16_t* __restrict right = toRight.ptr<uint16_t>(sy);
            const uint16_t a = static_cast<uint16_t>(k.left), b = static_cast<uint16_t>(k.right);
            for (int x = 0; x < cols; ++x) {
                result[x] |= static_cast<uchar>(-((left[x] <= a) | (right[x] <= b)));
            }
        }
    }
}

// Whitens in `image` what survives an opening of the band mask with an ellipse of `size`,
// the mask lying in the middle of a white image `size` pixels larger on every side (so regions
// at the border are not eaten from outside). The opening never grows the mask, so it is
// computed only around marked pixels: each piece is cut into tiles along its length, and each
// tile's marked bounding box is opened with one kernel size of context (erosion, then
// dilation), which makes it exact there.
void WhitenOpenedMask(cv::Mat& image, const BorderBand& band, int size) {
    constexpr int kTileLength = 256;
    const int pad = size;
    const cv::Rect imageRect(0, 0, image.cols, image.rows);
    const cv::Rect padded(-pad, -pad, image.cols + 2 * pad, image.rows + 2 * pad);
    const cv::Mat ellipse = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(size, size));
    std::vector<cv::Rect> tiles;  // image coordinates
    for (const cv::Rect& piece : band.Pieces()) {
        const bool across = piece.width >= piece.height;
        const int length = across ? piece.width : piece.height;
        for (int start = 0; start < length; start += kTileLength) {
            const int extent = std::min(kTileLength, length - start);
            tiles.push_back(across ? cv::Rect(piece.x + start, piece.y, extent, piece.height)
                                   : cv::Rect(piece.x, piece.y + start, piece.width, extent));
        }
    }
    // Tiles write disjoint parts of the image.
    cv::parallel_for_(cv::Range(0, static_cast<int>(tiles.size())), [&](const cv::Range& range) {
        cv::Mat tileMask;
        for (int i = range.start; i < range.end; ++i) {
            const cv::Rect& tile = tiles[i];
            if (tile.empty())
                continue;
            tileMask.create(tile.size(), CV_8UC1);
            band.CopyTo(tile, tileMask, cv::Point(0, 0));
            const cv::Rect marked = cv::boundingRect(tileMask);
            if (marked.empty())
                continue;
            const cv::Rect target = marked + tile.tl();
            const cv::Rect area =
                (target - cv::Point(size, size) + cv::Size(2 * size, 2 * size)) & padded;
            cv::Mat part(area.size(), CV_8UC1, cv::Scalar(255));
            band.CopyTo(area & imageRect, part, (area & imageRect).tl() - area.tl());
            OpenBinaryMask(part, ellipse);
            cv::Mat region = image(target);
            cv::bitwise_or(region, part(target - area.tl()), region);
        }
    });
}

}  // namespace

bool ClearBorderBlack(cv::Mat& image, double marginFraction, int size) {
    if (!IsGrayImage(image) || marginFraction < 0 || marginFraction >= 0.5 || size < 1)
        return false;
    const int marginY = static_cast<int>(image.rows * marginFraction);
    const int marginX = static_cast<int>(image.cols * marginFraction);
    const cv::Rect inner(marginX, marginY, image.cols - 2 * marginX, image.rows - 2 * marginY);
    BorderBand band(image.size(), inner);
    if (MarkBorderBlack(image, band))
        WhitenOpenedMask(image, band, size);
    return true;
}

}  // namespace lumigrab
